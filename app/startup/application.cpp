#include "app/startup/application.h"

#include "app/settings/theme_mode.h"
#include "app/lock/lock_module.h"
#include "app/shell/shell_module_setup.h"
#include "app/startup/bootstrap.h"
#include "bervasto/module.h"
#include "core/db/app_database.h"
#include "core/providers/core_providers.h"
#include "core/di/qml/qml_adaptors.h"
#include "core/notifications/notification_scheduler.h"
#include "core/providers/hlc_seed.h"
#include "features/records/records_qml.h"

#include <QGuiApplication>
#include <QPalette>

#include <QQmlContext>
#include <QQmlError>
#include <QQuickView>

#include <cstdio>

namespace bervasto {

Application::Application(engine::ModuleContext& context) : QObject(context.scope()), context_(context) {}

void Application::start()
{
    running_.emplace(run());
}

QCoro::Task<void> Application::run()
{
    QQuickView* view = context_.view();
    // Nothing here waits for the keys; the modules are set up while they are read.
    QCoro::Task<Bootstrap> booting = bootstrap(makeSecureKeyStore());
    di::registerQmlTypes();
    setUpShellModule(*view->engine(), router_);
    setUpLockModule(*view->engine(), container_);
    setUpRecordsModule(*view->engine(), container_);
    // No colour-scheme setting reaches Qt 6.4 here: a dark window palette means dark system colours.
    view->rootContext()->setContextProperty(QStringLiteral("systemDark"),
                                            QGuiApplication::palette().color(QPalette::Window).lightness() < 128);
    // After the window's first frame, while the keys are still being read, the cover that the lock
    // gate shows at first anyway: the renderer prepares what the first frame of the shell draws
    // (surfaces, text) on its own thread while this one makes the shell.
    QObject::connect(
        view, &QQuickWindow::frameSwapped, this, [this] { showStartupCover(); },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));

    Bootstrap boot;
    try {
        boot = co_await booting;
    } catch (const std::exception& e) {
        failed_ = true;
        // The one line the program writes: why it could not start.
        std::fprintf(stderr, "bervasto: start-up failed: %s\n", e.what());
        context_.exit(1);
        co_return;
    }
    started_ = true;

    container_.overrideWithValue(appDatabaseProvider, boot.database);
    container_.overrideWithValue(deviceIdProvider, boot.deviceId);
    container_.overrideWithValue(notificationSchedulerProvider,
                                 std::shared_ptr<NotificationScheduler>(std::make_shared<FakeNotificationScheduler>()));
    // The database opens on its worker while the first screens are made.
    seeding_.emplace(seedHlcFromDatabase(container_, *boot.database));

    view->rootContext()->setContextProperty(QStringLiteral("themeMode"),
                                            di::makeHandle(container_, themeModeProvider, this));
    view->setSource(QUrl(QStringLiteral("qrc:/Bervasto/App/BervastoApp.qml")));
    if (view->status() != QQuickView::Ready) {
        for (const QQmlError& error : view->errors())
            std::fprintf(stderr, "bervasto: %s\n", qPrintable(error.toString()));
        context_.exit(1);
    }
}

void Application::showStartupCover()
{
    // Only while start-up still runs: never over the shell, never after a failure.
    if (started_ || failed_)
        return;
    context_.view()->setSource(QUrl(QStringLiteral("qrc:/Bervasto/App/StartupCover.qml")));
}

} // namespace bervasto
