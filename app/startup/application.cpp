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
    Bootstrap boot;
    try {
        boot = co_await bootstrap(makeSecureKeyStore());
    } catch (const std::exception& e) {
        // The one line the program writes: why it could not start.
        std::fprintf(stderr, "bervasto: start-up failed: %s\n", e.what());
        context_.exit(1);
        co_return;
    }

    container_.overrideWithValue(appDatabaseProvider, boot.database);
    container_.overrideWithValue(deviceIdProvider, boot.deviceId);
    container_.overrideWithValue(notificationSchedulerProvider,
                                 std::shared_ptr<NotificationScheduler>(std::make_shared<FakeNotificationScheduler>()));
    // The database opens on its worker while the first screens are made.
    seeding_.emplace(seedHlcFromDatabase(container_, *boot.database));

    QQuickView* view = context_.view();
    di::registerQmlTypes();
    setUpShellModule(*view->engine(), router_);
    setUpLockModule(*view->engine(), container_);
    setUpRecordsModule(*view->engine(), container_);
    QQmlContext* root = view->rootContext();
    root->setContextProperty(QStringLiteral("themeMode"), di::makeHandle(container_, themeModeProvider, this));
    // No colour-scheme setting reaches Qt 6.4 here: a dark window palette means dark system colours.
    root->setContextProperty(QStringLiteral("systemDark"),
                             QGuiApplication::palette().color(QPalette::Window).lightness() < 128);
    view->setSource(QUrl(QStringLiteral("qrc:/Bervasto/App/BervastoApp.qml")));
    if (view->status() != QQuickView::Ready) {
        for (const QQmlError& error : view->errors())
            std::fprintf(stderr, "bervasto: %s\n", qPrintable(error.toString()));
        context_.exit(1);
    }
}

} // namespace bervasto
