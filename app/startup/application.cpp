#include "app/startup/application.h"

#include "app/lock/lock_module.h"
#include "app/settings/settings_qml.h"
#include "app/settings/theme_mode.h"
#include "app/shell/shell_module_setup.h"
#include "app/startup/accent_themes.h"
#include "app/startup/bootstrap.h"
#include "app/startup/features.h"
#include "app/startup/single_instance.h"
#include "app/startup/startup_failure.h"
#include "app/startup/startup_trace.h"
#include "bervasto/module.h"
#include "core/db/app_database.h"
#include "core/db/open_database.h"
#include "core/db/statement_gate.h"
#include "core/di/qml/qml_adaptors.h"
#include "core/navigation/screen_registry.h"
#include "core/notifications/desktop_notification_scheduler.h"
#include "core/notifications/notification_scheduler.h"
#include "core/platform/accent_color_client.h"
#include "core/platform/notification_client.h"
#include "core/providers/core_providers.h"
#include "core/providers/hlc_seed.h"
#include "core/providers/lock_providers.h"
#include "core/ui/keep_qml_module.h"
#include "core/ui/module_setup.h"
#include "core/ui/theme_object.h"
#include "features/common/application/run_files.h"
#include "features/home/application/home_providers.h"
#include "features/reminders/application/reminders_providers.h"
#include "features/sync/application/sync_providers.h"
#include "features/updates/application/update_providers.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QStandardPaths>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickView>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <utility>

BERVASTO_KEEP_QML_MODULE(Bervasto_App);

namespace bervasto {

Application::Application(engine::ModuleContext& context)
    : QObject(context.scope())
    , context_(context)
{
}

Application::~Application()
{
    // The database's worker ends with the container: nothing may still wait behind the gate.
    if (statementGate_)
        statementGate_->release();
    // No decrypted copy of a document outlives the run.
    removeOpenedCopies();
}

void Application::start()
{
    running_.emplace(run());
}

QCoro::Task<void> Application::run()
{
    traceStartup("module entry");
    QQuickView* view = context_.view();
    // One running program per profile: a second start shows the running program's window.
    QString profile;
    try {
        profile = documentsDatabasePath();
    } catch (const std::exception&) {
        // Start-up below fails on it with its reason.
    }
    const QString privateFolder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!profile.isEmpty() && !privateFolder.isEmpty()) {
        auto* instance = new SingleInstance(privateFolder, profile, this);
        const SingleInstance::Claim claim = instance->claim();
        if (claim == SingleInstance::Claim::handedOver) {
            context_.exit(0);
            co_return;
        }
        if (claim == SingleInstance::Claim::unreachable) {
            std::fprintf(stderr, "bervasto: start-up failed: %s\n", qPrintable(instance->problem()));
            failStartup(instanceUnreachableFailure());
            co_return;
        }
        // The profile is ours alone now: what a killed run of it left behind goes.
        setRunProfile(profile);
        removeRunLeftovers();
        connect(instance, &SingleInstance::activationRequested, view, [view] {
            view->showNormal();
            view->raise();
            view->requestActivate();
        });
    }
    // The three reads of the keyring go out first, together: the database key and the device id
    // (start-up waits for them) and the PIN state (the lock's splash waits for it). Nothing below
    // waits for them until the root has been made. The database's statements, issued as the pages
    // are made, wait until the pages' first frame is drawn: its key derivation and the first
    // reads would otherwise take a core from that frame, which shows no record yet anyway.
    statementGate_ = std::make_shared<StatementGate>();
    QCoro::Task<Bootstrap> booting = bootstrap(makeSecureKeyStore(), statementGate_, conversionReport());
    pinState_ = container_.listen(
        applock::pinSetProvider,
        [this](const di::AsyncValue<bool>& state) {
            if (pinStateKnown_ || (state.loading && !state.hasValue()))
                return;
            pinStateKnown_ = true;
            // Out of the provider flush that delivers it: the lock gate hears of it in that flush.
            QMetaObject::invokeMethod(this, &Application::pinStateKnown, Qt::QueuedConnection);
        },
        /*fireImmediately=*/true);
    di::registerQmlTypes();
    setUpShellModule(*view->engine(), router_);
    setUpLockModule(*view->engine(), container_);
    setUpSettingsModule(*view->engine());
    setUpFeatures(*view->engine(), container_);
    // The reads reach the keyring only once the host has registered its plug-ins and runs the
    // loop: the entry returns first, so that they are under way while the QML below compiles.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    // The root's QML compiles on the engine's loader thread while the keys are read and the window
    // draws its first frame.
    std::unique_ptr<QQmlComponent> root = compileRootInBackground(*view->engine());
    compileFirstPagesInBackground(*view->engine());
    traceStartup("root compiling");
    // Meanwhile this thread reads the fonts (fontconfig scans each file): nothing made before the
    // root shows a text.
    try {
        loadAppFonts(context_.assetFolder() + QStringLiteral("/assets"));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bervasto: %s\n", e.what());
        failStartup(generalStartupFailure());
        co_return;
    }

    // The root's required properties.
    view->setInitialProperties({
        { QStringLiteral("themeMode"),
            QVariant::fromValue<QObject*>(di::makeHandle(container_, themeModeProvider, this)) },
        // No colour-scheme setting reaches Qt 6.4 here: a dark window palette means dark system colours.
        { QStringLiteral("systemDark"), QGuiApplication::palette().color(QPalette::Window).lightness() < 128 },
        { QStringLiteral("startup"), QVariant::fromValue<QObject*>(this) },
    });
    while (root->isLoading()) {
        auto compiled = qCoro(root.get(), &QQmlComponent::statusChanged);
        co_await compiled;
    }
    traceStartup("root compiled");
    // The root, under the lock's splash, while the keys are still being read; its pages come once
    // start-up has the database (ready).
    view->setSource(root->url());
    root.reset();
    traceStartup("root made");
    if (view->status() != QQuickView::Ready) {
        for (const QQmlError& error : view->errors())
            std::fprintf(stderr, "bervasto: %s\n", qPrintable(error.toString()));
        failStartup(generalStartupFailure());
        co_return;
    }

    Bootstrap boot;
    try {
        boot = co_await booting;
    } catch (const std::exception& e) {
        // The one line the program writes: why it could not start.
        std::fprintf(stderr, "bervasto: start-up failed: %s\n", e.what());
        failStartup(describeStartupFailure(std::current_exception()));
        co_return;
    }

    traceStartup("keys read");
    // The pages are made once the lock gate knows what covers them (nothing or the lock screen):
    // made under the splash, they would wait a frame for it, and the database and the update
    // check, released at the first frame after the pages are made, would take that frame's place.
    while (!pinStateKnown_)
        co_await qCoro(this, &Application::pinStateKnown);
    container_.overrideWithValue(appDatabaseProvider, boot.database);
    container_.overrideWithValue(deviceIdProvider, boot.deviceId);
    container_.overrideWithValue(notificationSchedulerProvider, makeDesktopScheduler());
    // No write may take a stamp before the clock seed is in; the seed itself is read after the
    // first screens' queries.
    container_.read(hlcProvider)->hold();
    // The home page asks for the update check as it is made; its request waits for the pages'
    // first frame too (loading the TLS backend on this thread would otherwise delay it).
    container_.notifier(updateCheckHeldProvider).hold();
    updateCheckHeld_ = true;
    ready_ = true;
    emit readyChanged();
    traceStartup("pages made");
    openDatabaseAfterPagesFrame(*view);
    firstPages_.clear();
    // The reminders follow their lists from the first frame on; their queries go after those of
    // the screens just made, so that what the window shows is read first.
    reminderSync_ = container_.listen(reminderSyncProvider, [] {});
    seeding_.emplace(seedHlcFromDatabase(container_, *boot.database));
    // The file's quick check runs once the first screens' reads are done; on damage it stops
    // every write, whichever screen shows.
    integrityCheck_ = container_.listen(databaseSoundProvider, [](const di::AsyncValue<bool>&) {});
    // Synchronisation follows its setting for the whole run.
    syncRunner_ = container_.listen(syncRunnerProvider, [] {});

    // The first frame shows the seed's colours; a system accent colour, when the platform answers
    // with one, re-themes the running program.
    auto* theme = view->engine()->singletonInstance<UiTheme*>(qmlTypeId("Bervasto.Ui", 1, 0, "Theme"));
    accentClient_.emplace();
    accent_.emplace(followSystemAccent(*accentClient_, theme));
}

void Application::openDatabaseAfterPagesFrame(QQuickView& view)
{
    const std::shared_ptr<StatementGate> gate = statementGate_;
    // A window that is not shown draws no frame: nothing to wait for.
    if (!view.isExposed()) {
        traceStartup("pages made unexposed");
        gate->release();
        releaseUpdateCheck();
        return;
    }
    // The frame must be one whose scene was synchronised after the pages were made: a frame in
    // flight on the render thread may still show the splash. Both signals come from the thread
    // that renders, and the gate may be released from any thread.
    auto synced = std::make_shared<std::atomic<bool>>(false);
    connect(
        &view, &QQuickWindow::beforeSynchronizing, this, [synced] { synced->store(true); }, Qt::DirectConnection);
    connect(
        &view, &QQuickWindow::frameSwapped, this,
        [synced, weak = std::weak_ptr<StatementGate>(gate)] {
            if (!synced->load())
                return;
            if (const std::shared_ptr<StatementGate> held = weak.lock()) {
                static std::atomic<bool> traced { false };
                if (!traced.exchange(true))
                    traceStartup("pages drawn");
                held->release();
            }
        },
        Qt::DirectConnection);
    // The same frame, on this thread.
    connect(
        &view, &QQuickWindow::frameSwapped, this,
        [this, synced] {
            if (synced->load())
                releaseUpdateCheck();
        },
        Qt::QueuedConnection);
    // Hidden or minimised before that frame: no frame comes.
    connect(&view, &QWindow::visibilityChanged, this, [this](QWindow::Visibility visibility) {
        if (statementGate_ && (visibility == QWindow::Hidden || visibility == QWindow::Minimized)) {
            statementGate_->release();
            releaseUpdateCheck();
        }
    });
}

ConversionReport Application::conversionReport()
{
    conversionRelay_ = std::make_shared<ConversionRelay>();
    connect(conversionRelay_.get(), &ConversionRelay::reported, this, &Application::setConversion);
    // Called on the worker: each report reaches this thread through the relay, while it lives.
    return [relay = std::weak_ptr<ConversionRelay>(conversionRelay_)](bool running, double done) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [relay, running, done] {
                if (const std::shared_ptr<ConversionRelay> alive = relay.lock())
                    emit alive->reported(running, done);
            },
            Qt::QueuedConnection);
    };
}

void Application::setConversion(bool running, double done)
{
    // The share only grows while it runs: a late report of an earlier step is no step back.
    const double shown = running ? std::clamp(converting_ ? std::max(done, conversionDone_) : done, 0.0, 1.0) : 1.0;
    if (running == converting_ && shown == conversionDone_)
        return;
    converting_ = running;
    conversionDone_ = shown;
    emit conversionChanged();
}

void Application::failStartup(const StartupFailure& failure)
{
    // The window with the reason ends the program with 1 when it is closed; nothing else of the
    // program stays on screen.
    QQuickView* view = context_.view();
    view->hide();
    if (!showStartupFailure(*view->engine(), failure))
        context_.exit(1);
}

std::shared_ptr<NotificationScheduler> Application::makeDesktopScheduler()
{
    auto scheduler = std::make_shared<DesktopNotificationScheduler>(
        container_.read(clockProvider), std::make_shared<const platform::NotificationClient>());
    connect(scheduler.get(), &DesktopNotificationScheduler::opened, this, &Application::openReminder);
    return scheduler;
}

void Application::openReminder(const QString& payload)
{
    const qsizetype colon = payload.indexOf(u':');
    if (colon <= 0)
        return;
    const QStringView kind = QStringView(payload).left(colon);
    const QString id = payload.mid(colon + 1);
    QString location;
    if (kind == u"case")
        location = QStringLiteral("/cases/") + id;
    else if (kind == u"client")
        location = QStringLiteral("/clients/") + id;
    else if (kind == u"task")
        location = QStringLiteral("/tasks");
    // Over whatever is open, so an editor's unsaved edits stay where they were.
    if (!location.isEmpty() && router_.location() != location)
        router_.push(location);
    QQuickView* view = context_.view();
    view->showNormal();
    view->raise();
    view->requestActivate();
}

void Application::releaseUpdateCheck()
{
    if (std::exchange(updateCheckHeld_, false))
        container_.notifier(updateCheckHeldProvider).release();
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

void Application::compileFirstPagesInBackground(QQmlEngine& engine)
{
    // The shell and its first tab, which the pages make by URL as soon as start-up is ready: the
    // engine's type cache then has them compiled, and making them waits for no compiling.
    const QUrl urls[] = { QUrl(QStringLiteral("qrc:/Bervasto/Shell/MainShell.qml")),
        ScreenRegistry::of(engine).urlOf(QStringLiteral("HomeScreen")) };
    for (const QUrl& url : urls) {
        if (url.isEmpty())
            continue;
        auto component = std::make_unique<QQmlComponent>(&engine);
        component->loadUrl(url, QQmlComponent::Asynchronous);
        firstPages_.push_back(std::move(component));
    }
}

} // namespace bervasto

#include "moc_application.cpp"
