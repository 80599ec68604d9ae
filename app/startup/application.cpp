#include "app/startup/application.h"

#include "app/lock/lock_module.h"
#include "app/settings/theme_mode.h"
#include "app/shell/shell_module_setup.h"
#include "app/startup/accent_themes.h"
#include "app/startup/bootstrap.h"
#include "app/startup/features.h"
#include "app/startup/startup_trace.h"
#include "bervasto/module.h"
#include "core/db/app_database.h"
#include "core/di/qml/qml_adaptors.h"
#include "core/notifications/notification_scheduler.h"
#include "core/platform/accent_color_client.h"
#include "core/providers/core_providers.h"
#include "core/providers/hlc_seed.h"
#include "core/ui/theme_object.h"

#include <QGuiApplication>
#include <QPalette>

#include <QCoro/QCoroSignal>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickView>

#include <cstdio>

namespace bervasto {

Application::Application(engine::ModuleContext& context)
    : QObject(context.scope())
    , context_(context)
{
}

void Application::start()
{
    running_.emplace(run());
}

QCoro::Task<void> Application::run()
{
    traceStartup("module entry");
    QQuickView* view = context_.view();
    // The keys take longest: their reads go out first, and nothing below waits for them.
    QCoro::Task<Bootstrap> booting = bootstrap(makeSecureKeyStore());
    di::registerQmlTypes();
    setUpShellModule(*view->engine(), router_);
    setUpLockModule(*view->engine(), container_);
    setUpFeatures(*view->engine(), container_);
    // The root's QML compiles on the engine's loader thread while the keys are read and the window
    // draws its first frame. Nothing is made from it before start-up has succeeded.
    std::unique_ptr<QQmlComponent> root = compileRootInBackground(*view->engine());
    traceStartup("root compiling");

    Bootstrap boot;
    try {
        boot = co_await booting;
    } catch (const std::exception& e) {
        // The one line the program writes: why it could not start.
        std::fprintf(stderr, "bervasto: start-up failed: %s\n", e.what());
        context_.exit(1);
        co_return;
    }

    traceStartup("keys read");
    container_.overrideWithValue(appDatabaseProvider, boot.database);
    container_.overrideWithValue(deviceIdProvider, boot.deviceId);
    container_.overrideWithValue(notificationSchedulerProvider,
        std::shared_ptr<NotificationScheduler>(std::make_shared<FakeNotificationScheduler>()));
    // The database opens on its worker while the first screens are made.
    seeding_.emplace(seedHlcFromDatabase(container_, *boot.database));

    QQmlContext* context = view->rootContext();
    context->setContextProperty(QStringLiteral("themeMode"), di::makeHandle(container_, themeModeProvider, this));
    // No colour-scheme setting reaches Qt 6.4 here: a dark window palette means dark system colours.
    context->setContextProperty(
        QStringLiteral("systemDark"), QGuiApplication::palette().color(QPalette::Window).lightness() < 128);
    while (root->isLoading()) {
        auto compiled = qCoro(root.get(), &QQmlComponent::statusChanged);
        co_await compiled;
    }
    traceStartup("root compiled");
    // Made from the compiled types the loader holds for the root's address.
    view->setSource(root->url());
    root.reset();
    traceStartup("root made");
    if (view->status() != QQuickView::Ready) {
        for (const QQmlError& error : view->errors())
            std::fprintf(stderr, "bervasto: %s\n", qPrintable(error.toString()));
        context_.exit(1);
        co_return;
    }
    // The first frame shows the seed's colours; a system accent colour, when the platform answers
    // with one, re-themes the running program.
    auto* theme = view->engine()->singletonInstance<UiTheme*>(qmlTypeId("Bervasto.Ui", 1, 0, "Theme"));
    accentClient_.emplace();
    accent_.emplace(followSystemAccent(*accentClient_, theme));
}

std::unique_ptr<QQmlComponent> Application::compileRootInBackground(QQmlEngine& engine)
{
    // The Qt modules of the program's QML that come as plug-ins, set up here and now: the loader
    // thread would stop at each of them to wait for this thread, which the first frame keeps busy.
    {
        QQmlComponent plugins(&engine);
        plugins.setData(QByteArrayLiteral("import QtQuick\n"
                                          "import QtQuick.Controls\n"
                                          "import QtQuick.Controls.impl\n"
                                          "import QtQuick.Layouts\n"
                                          "import QtQuick.Templates\n"
                                          "QtObject {}\n"),
            QUrl(QStringLiteral("qrc:/Bervasto/App/StartupImports.qml")));
    }
    auto root = std::make_unique<QQmlComponent>(&engine);
    root->loadUrl(QUrl(QStringLiteral("qrc:/Bervasto/App/BervastoApp.qml")), QQmlComponent::Asynchronous);
    return root;
}

} // namespace bervasto
