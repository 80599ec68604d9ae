/*
 * Implements the C engine API on Qt. bv_engine_create makes or reuses the QApplication and builds
 * the channel hub, the C messenger over the hub's platform side, the module context and the
 * "bervasto/engine" channel. bv_view_controller_create then makes the QQuickView, the asset
 * interceptor and the next-frame hook, and only then loads the module and calls its entry point. C
 * callbacks receive messages through BvMessenger, and their answers are matched back through the
 * pending handles. shutDown tears everything down in a fixed order that ends with the application
 * object and the engine itself.
 */
#include "engine_internal.h"
#include "window_fit.h"

#include "bervasto/channels/method_channel.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMetaObject>
#include <QQmlAbstractUrlInterceptor>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScreen>

#include <dlfcn.h>
#ifdef BERVASTO_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include <cstdio>
#include <iostream>

using bervasto::channels::BinaryReply;

namespace bervasto::engine {

// Writes the line as UTF-8 with a newline and flushes at once, so the text appears even if the
// process ends soon after.
void writeError(const QString& line)
{
    const QByteArray text = line.toUtf8() + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    std::fflush(stderr);
}

// Rejects keys that could leave the folder before and after normalising. For example "a/./b.png"
// becomes "a/b.png" and is accepted, while "img/../../x" cleans to "../x" and "a/.." cleans to "."
// and both are refused. Backslashes and NUL characters are refused outright.
QString resolveAsset(const QString& folder, const QString& key)
{
    if (key.isEmpty() || QDir::isAbsolutePath(key) || key.contains(QLatin1Char('\\')) || key.contains(QChar(0)))
        return {};
    const QString clean = QDir::cleanPath(key);
    if (clean == QLatin1String("..") || clean.startsWith(QLatin1String("../")) || clean == QLatin1String("."))
        return {};
    return QDir(folder).filePath(clean);
}

namespace {

// "asset:/assets/x.png" in QML becomes the file of that key in the asset folder.
class AssetInterceptor : public QQmlAbstractUrlInterceptor {
public:
    explicit AssetInterceptor(QString folder)
        : folder_(std::move(folder))
    {
    }
    // Other schemes pass through unchanged. Leading slashes are stripped, so "asset:/assets/x.png"
    // looks up the key "assets/x.png". A refused key becomes an empty URL rather than a file
    // outside the folder.
    QUrl intercept(const QUrl& url, DataType) override
    {
        if (url.scheme() != QLatin1String("asset"))
            return url;
        QString key = url.path();
        while (key.startsWith(QLatin1Char('/')))
            key.remove(0, 1);
        const QString file = resolveAsset(folder_, key);
        return file.isEmpty() ? QUrl() : QUrl::fromLocalFile(file);
    }

private:
    QString folder_;
};

} // namespace

// The module's view of the engine. Every accessor reads the engine live, so view() is null until
// the view controller has made the window. The context holds a reference to the engine, and
// shutDown resets it before deleting the engine.
class ModuleContextImpl final : public ModuleContext {
public:
    explicit ModuleContextImpl(BvEngine& engine)
        : engine_(engine)
    {
    }
    QStringList arguments() const override { return engine_.arguments; }
    QString assetFolder() const override { return engine_.assetFolder; }
    QString assetPath(const QString& key) const override { return resolveAsset(engine_.assetFolder, key); }
    QQuickView* view() const override { return engine_.view ? engine_.view->window : nullptr; }
    channels::BinaryMessenger& messenger() const override { return engine_.hub->module(); }
    QObject* scope() const override { return engine_.scope.data(); }
    void exit(int code) const override
    {
        // Posted, so that it also works before the loop runs.
        QMetaObject::invokeMethod(
            qApp, [code]() { QCoreApplication::exit(code); }, Qt::QueuedConnection);
    }

    // Registered with the view's QML engine. The context keeps it alive until shutDown, which runs
    // after destroyView has deleted the window that uses it.
    std::unique_ptr<AssetInterceptor> interceptor;

private:
    BvEngine& engine_;
};

} // namespace bervasto::engine

using namespace bervasto::engine;

namespace {

QString fromUtf8(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// Relative paths are resolved against the executable's folder, not the working directory. For
// example "data/assets" with the executable in /opt/app/bin gives /opt/app/bin/data/assets. An
// empty path stays empty, so optional paths remain unset.
QString absoluteFromExecutable(const QString& path)
{
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return path;
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).filePath(path));
}

QString executablePath()
{
    // Gives argv[0] for the QApplication. The fixed name is used when the /proc link cannot be
    // read.
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    const QString target = self.symLinkTarget();
    return target.isEmpty() ? QStringLiteral("bervasto") : target;
}

// Answers "pluginRegistrars" with the registrar names in creation order. Each name appears once,
// because bv_engine_get_plugin_registrar returns the existing registrar for a repeated name.
void installEngineChannel(BvEngine& engine)
{
    // Tells what the host registered, in order: the plug-ins' registration names.
    bervasto::channels::MethodChannel channel(engine.hub->platform(), QStringLiteral("bervasto/engine"));
    BvEngine* self = &engine;
    channel.setMethodCallHandler(
        [self](const bervasto::channels::MethodCall& call, const bervasto::channels::MethodReply& reply) {
            if (call.method == QLatin1String("pluginRegistrars")) {
                QVariantList names;
                for (const auto& registrar : self->registrars)
                    names.append(registrar->name);
                reply.success(names);
            } else {
                reply.notImplemented();
            }
        });
}

void joinFontconfigInit(BvEngine& engine)
{
    // std::thread's destructor terminates the process while the thread is joinable, so it is
    // joined on every path that reaches fontconfig or shutdown.
    if (engine.fontconfigInit.joinable())
        engine.fontconfigInit.join();
}

// The order matters. The scope's objects go first, while channels and plug-ins still exist.
// Destruction handlers then run newest registrar first, and within each registrar last-set first.
// Next go the pending replies, the hub, and gui, which also ends the frameSwapped connection. The
// context and the owned application object follow, and the engine is deleted last.
void shutDown(BvEngine* engine)
{
    joinFontconfigInit(*engine);
    delete engine->scope.data();
    for (auto it = engine->registrars.rbegin(); it != engine->registrars.rend(); ++it) {
        for (auto handler = (*it)->destructionHandlers.rbegin(); handler != (*it)->destructionHandlers.rend();
             ++handler)
            handler->first(handler->second);
        (*it)->destructionHandlers.clear();
    }
    // Pending handles hold reply functions into the hub, so they are dropped before the hub they
    // refer to.
    engine->messenger.pending.clear();
    engine->hub.reset();
    engine->gui.reset();
    // Objects handed to deleteLater() by the module or the plug-ins go before the application object.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    engine->context.reset();
    engine->ownedApp.reset();
    delete engine;
}

// Returns false after writing the reason to stderr for each failure: a missing file, a failed
// dlopen, a missing symbol, an exception, or a nonzero result.
bool loadModule(BvEngine& engine)
{
    const QString path = engine.modulePath;
    if (!QFileInfo(path).isFile()) {
        writeError(QStringLiteral("bervasto: the application module %1 is missing.").arg(path));
        return false;
    }
    // The module stays loaded for the life of the process: Qt keeps its types and resources.
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        const char* reason = dlerror(); // NOLINT(concurrency-mt-unsafe): glibc keeps its text per thread
        writeError(QStringLiteral("bervasto: the application module %1 cannot be loaded: %2")
                       .arg(path, QString::fromLocal8Bit(reason)));
        return false;
    }
    const QByteArray symbol
        = engine.entrypoint.isEmpty() ? QByteArray(BERVASTO_MODULE_ENTRY_NAME) : engine.entrypoint.toUtf8();
    void* address = dlsym(handle, symbol.constData());
    if (!address) {
        writeError(QStringLiteral("bervasto: the application module %1 has no entry point %2.")
                       .arg(path, QString::fromUtf8(symbol)));
        return false;
    }
    const auto entry = reinterpret_cast<ModuleEntry>(address);
    // The module's fonts are its first use of fontconfig.
    joinFontconfigInit(engine);
    int result = 0;
    // Exceptions are stopped here, so none leave through the C API functions that call this.
    try {
        result = entry(*engine.context);
    } catch (const std::exception& e) {
        writeError(
            QStringLiteral("bervasto: the application module failed to start: %1").arg(QString::fromUtf8(e.what())));
        return false;
    } catch (...) {
        writeError(QStringLiteral("bervasto: the application module failed to start."));
        return false;
    }
    if (result != 0) {
        writeError(QStringLiteral("bervasto: the application module's entry point returned %1.").arg(result));
        return false;
    }
    return true;
}

// The window is deleted before the BvView is reset. With no view this does nothing, so every
// destroy path can call it.
void destroyView(BvEngine& engine)
{
    if (!engine.view)
        return;
    delete engine.view->window;
    engine.view.reset();
}

// Fits the window with its frame into its screen's available area (see fitWindow). Before the
// window manager has framed the window its margins read as none; the fit is made again then.
void placeWindow(QWindow* window, const QRect& wanted)
{
    // With no screen at all, the window keeps the wanted rectangle unfitted.
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect placed
        = screen ? bervasto::engine::fitWindow(wanted, window->frameMargins(), screen->availableGeometry()) : wanted;
    if (placed != window->geometry())
        window->setGeometry(placed);
}

// Host sizes are in physical pixels and Qt's are logical. At ratio 2, a 1600×1200 request becomes
// 800×600. The ratio is 1.0 when there is no screen.
qreal ratioOf(QWindow* window)
{
    QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

} // namespace

extern "C" {

BvEngineRef bv_engine_create(const BvEngineProperties* properties)
{
    if (!properties || !properties->module_path || !properties->assets_path) {
        writeError(QStringLiteral("bervasto: the engine project needs an asset folder and an application module."));
        return nullptr;
    }
    // An existing application object is reused only when it is a QApplication; any other kind is
    // refused.
    if (QCoreApplication::instance() && !qobject_cast<QApplication*>(QCoreApplication::instance())) {
        writeError(QStringLiteral("bervasto: the process already has an application object of another kind."));
        return nullptr;
    }
    auto* engine = new BvEngine;
    if (!QCoreApplication::instance()) {
        // argv holds just the executable path plus the terminating null that argv conventionally
        // carries, so argc is 1.
        engine->qtArgvStore.push_back(QFile::encodeName(executablePath()));
        for (QByteArray& arg : engine->qtArgvStore)
            engine->qtArgv.push_back(arg.data());
        engine->qtArgv.push_back(nullptr);
        engine->qtArgc = 1;
        engine->ownedApp = std::make_unique<QApplication>(engine->qtArgc, engine->qtArgv.data());
    }
#ifdef BERVASTO_FONTCONFIG
    // fontconfig's first use parses its configuration and reads its caches, some milliseconds of
    // work that needs nothing of Qt: done on a thread of its own while the view is made and the
    // module is loaded, instead of on this thread once the module asks for its fonts.
    engine->fontconfigInit = std::thread([] { FcInit(); });
#endif
    engine->assetFolder = absoluteFromExecutable(fromUtf8(properties->assets_path));
    engine->icuDataPath = absoluteFromExecutable(fromUtf8(properties->icu_data_path));
    engine->modulePath = absoluteFromExecutable(fromUtf8(properties->module_path));
    engine->entrypoint = fromUtf8(properties->entrypoint);
    // With a null argv, each of the argc arguments is an empty string.
    for (int i = 0; i < properties->entrypoint_argc; ++i)
        engine->arguments.append(fromUtf8(properties->entrypoint_argv ? properties->entrypoint_argv[i] : nullptr));
    // The hub must exist first: the messenger's side, the context and the engine channel all refer
    // to it.
    engine->hub = std::make_unique<bervasto::channels::ChannelHub>();
    engine->messenger.side = &engine->hub->platform();
    engine->gui = std::make_unique<QObject>();
    engine->scope = new QObject;
    engine->context = std::make_unique<ModuleContextImpl>(*engine);
    installEngineChannel(*engine);
    return engine;
}

// Returns false only for a null engine.
bool bv_engine_destroy(BvEngineRef engine)
{
    if (!engine)
        return false;
    destroyView(*engine);
    shutDown(engine);
    return true;
}

// One registrar per name. A repeated name returns the same registrar, and registrars keep their
// creation order for shutDown and "pluginRegistrars".
BvPluginRegistrarRef bv_engine_get_plugin_registrar(BvEngineRef engine, const char* plugin_name)
{
    if (!engine || !plugin_name)
        return nullptr;
    const QString name = QString::fromUtf8(plugin_name);
    for (const auto& registrar : engine->registrars)
        if (registrar->name == name)
            return registrar.get();
    auto registrar = std::make_unique<BvPluginRegistrar>();
    registrar->name = name;
    registrar->engine = engine;
    engine->registrars.push_back(std::move(registrar));
    return engine->registrars.back().get();
}

// Only one callback is held: a new one replaces the last, and a null callback clears it. It fires
// once, after the next swapped frame.
void bv_engine_set_next_frame_callback(BvEngineRef engine, void (*callback)(void*), void* user_data)
{
    if (!engine)
        return;
    if (!callback) {
        engine->nextFrame = nullptr;
        return;
    }
    engine->nextFrame = [callback, user_data]() { callback(user_data); };
}

void bv_engine_reload_system_fonts(BvEngineRef engine)
{
    if (!engine)
        return;
    // Qt Quick re-reads fonts and lays out its text again on this signal.
    emit qGuiApp->fontDatabaseChanged();
    if (engine->view)
        engine->view->window->update();
}

// Runs the process-wide event loop and returns its exit code. The loop is the same whichever
// engine is given; a null engine gives 1.
int bv_engine_run(BvEngineRef engine)
{
    if (!engine)
        return 1;
    return QApplication::exec();
}

// On any failure the engine is destroyed too, so after a null return the host must not use it. A
// second controller for the same engine is refused through ownedByController.
BvViewControllerRef bv_view_controller_create(int width, int height, BvEngineRef engine)
{
    const auto fail = [engine]() -> BvViewControllerRef {
        if (engine) {
            destroyView(*engine);
            shutDown(engine);
        }
        writeError(QStringLiteral("Failed to create view controller."));
        return nullptr;
    };
    if (!engine || width <= 0 || height <= 0 || engine->view || engine->ownedByController)
        return fail();
    engine->ownedByController = true;

    auto* window = new QQuickView;
    // The BvView exists before the module loads, so bv_plugin_registrar_get_view and viewWindow
    // find it during the entry point.
    engine->view = std::make_unique<BvView>(BvView { window, engine, {} });
    window->setResizeMode(QQuickView::SizeRootObjectToView);
    const qreal ratio = ratioOf(window);
    // For example, width 1280 at ratio 1.25 gives 1024 logical pixels; qMax keeps each side at
    // least 1.
    window->resize(qMax(1, qRound(width / ratio)), qMax(1, qRound(height / ratio)));
    window->engine()->addImportPath(QStringLiteral("qrc:/"));
    // Qt Quick's types are registered before the window can take the focus: Qt Quick looks up its
    // Accessible type once, at first use, and a lookup before the registration leaves every control
    // without an accessible name for screen readers for the rest of the run.
    QQmlComponent(window->engine()).setData("import QtQuick\nQtObject {}", QUrl());
    engine->context->interceptor = std::make_unique<AssetInterceptor>(engine->assetFolder);
    window->engine()->addUrlInterceptor(engine->context->interceptor.get());
    // frameSwapped comes from the render thread; the callback runs on the UI thread.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, engine->gui.get(),
        [engine]() {
            // The callback is taken out before it runs, so it fires once and may set a new one.
            // With gui as the context object, the connection ends when shutDown resets gui.
            if (auto callback = std::exchange(engine->nextFrame, nullptr))
                callback();
        },
        Qt::QueuedConnection);

    // The module loads last, so its entry point sees the view, the asset interceptor and the frame
    // hook already in place.
    if (!loadModule(*engine))
        return fail();
    // The controller holds only the engine pointer; destroying the controller also destroys the
    // engine.
    return new BvViewController { engine };
}

void bv_view_controller_destroy(BvViewControllerRef controller)
{
    if (!controller)
        return;
    destroyView(*controller->engine);
    shutDown(controller->engine);
    delete controller;
}

BvEngineRef bv_view_controller_get_engine(BvViewControllerRef controller)
{
    return controller ? controller->engine : nullptr;
}

BvViewRef bv_view_controller_get_view(BvViewControllerRef controller)
{
    return controller && controller->engine->view ? controller->engine->view.get() : nullptr;
}

void bv_view_controller_force_redraw(BvViewControllerRef controller)
{
    if (auto* view = bv_view_controller_get_view(controller))
        view->window->update();
}

bool bv_view_controller_handle_top_level_window_proc(
    BvViewControllerRef, void*, unsigned, uintptr_t, intptr_t, intptr_t*)
{
    // The engine's windows get their own messages from Qt; nothing of the host's is consumed.
    return false;
}

// Returns 0 for a null view. winId() creates the native window if it does not exist yet.
uintptr_t bv_view_get_native_window(BvViewRef view)
{
    return view ? uintptr_t(view->window->winId()) : 0;
}

void bv_view_open_window(BvViewRef view, const char* title, int x, int y)
{
    if (!view)
        return;
    QQuickView* window = view->window;
    window->setTitle(fromUtf8(title));
    const qreal ratio = ratioOf(window);
    // The position is converted from physical to logical pixels, for example x 200 at ratio 2
    // gives 100. The size is the window's current size. wanted is kept so bv_view_reveal can fit
    // again.
    view->wanted = QRect(QPoint(qRound(x / ratio), qRound(y / ratio)), window->size());
    placeWindow(window, view->wanted);
    // Mapped fully transparent where the window system can: the scene graph draws (and reports
    // frames) before the user sees it. Elsewhere it simply shows.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        window->setOpacity(0.0);
    window->show();
}

void bv_view_reveal(BvViewRef view)
{
    if (!view)
        return;
    // Framed by now: the title bar's height is known.
    placeWindow(view->window, view->wanted);
    // Undoes the transparency set in bv_view_open_window on xcb; elsewhere opacity is already 1.
    if (view->window->opacity() < 1.0)
        view->window->setOpacity(1.0);
    view->window->showNormal();
    view->window->requestActivate();
}

BvMessengerRef bv_plugin_registrar_get_messenger(BvPluginRegistrarRef registrar)
{
    // All registrars of one engine share this single messenger.
    return registrar ? &registrar->engine->messenger : nullptr;
}

BvViewRef bv_plugin_registrar_get_view(BvPluginRegistrarRef registrar)
{
    return registrar && registrar->engine->view ? registrar->engine->view.get() : nullptr;
}

void bv_plugin_registrar_set_destruction_handler(
    BvPluginRegistrarRef registrar, void (*callback)(void*), void* user_data)
{
    // A null callback is ignored. shutDown runs the stored pairs in reverse.
    if (registrar && callback)
        registrar->destructionHandlers.emplace_back(callback, user_data);
}

bool bv_messenger_send(BvMessengerRef messenger, const char* channel, const uint8_t* message, size_t message_size)
{
    return bv_messenger_send_with_reply(messenger, channel, message, message_size, nullptr, nullptr);
}

// Returns false only when the messenger, its side or the channel is missing; true means the
// message was handed to the hub. A null message sends an empty payload, and the reply gets
// user_data back with the answer.
bool bv_messenger_send_with_reply(BvMessengerRef messenger, const char* channel, const uint8_t* message,
    size_t message_size, BvBinaryReply reply, void* user_data)
{
    if (!messenger || !messenger->side || !channel)
        return false;
    BinaryReply onAnswer;
    if (reply)
        onAnswer = [reply, user_data](const QByteArray& answer) {
            reply(reinterpret_cast<const uint8_t*>(answer.constData()), size_t(answer.size()), user_data);
        };
    messenger->side->send(QString::fromUtf8(channel),
        QByteArray(reinterpret_cast<const char*>(message), qsizetype(message ? message_size : 0)), std::move(onAnswer));
    return true;
}

void bv_messenger_send_response(
    BvMessengerRef messenger, const BvMessageResponseHandle* handle, const uint8_t* data, size_t data_size)
{
    if (!messenger || !handle)
        return;
    // take removes the handle, so a second response to the same handle, or one to an unknown
    // handle, is ignored.
    const auto held = messenger->pending.take(handle);
    if (!held)
        return;
    held->reply(QByteArray(reinterpret_cast<const char*>(data), qsizetype(data ? data_size : 0)));
}

void bv_messenger_set_callback(
    BvMessengerRef messenger, const char* channel, BvMessageCallback callback, void* user_data)
{
    // Each incoming message gets a new handle in pending, so the callback may answer later with
    // bv_messenger_send_response. An unanswered handle stays until shutDown clears pending. The
    // captured UTF-8 name keeps platformMessage.channel valid during the call.
    if (!messenger || !messenger->side || !channel)
        return;
    const QString name = QString::fromUtf8(channel);
    if (!callback) {
        messenger->side->setHandler(name, {});
        return;
    }
    const QByteArray channelUtf8 = name.toUtf8();
    messenger->side->setHandler(
        name, [messenger, callback, user_data, channelUtf8](const QByteArray& message, BinaryReply reply) {
            auto handle = std::make_shared<BvMessageResponseHandle>(BvMessageResponseHandle { std::move(reply) });
            messenger->pending.insert(handle.get(), handle);
            const BvPlatformMessage platformMessage { sizeof(BvPlatformMessage), channelUtf8.constData(),
                reinterpret_cast<const uint8_t*>(message.constData()), size_t(message.size()), handle.get() };
            callback(messenger, &platformMessage, user_data);
        });
}

// The DPI is 96 times the device pixel ratio, so ratio 1.5 gives 144. An out-of-range index falls
// back to the primary screen, and 96 is used when there is no application or screen.
unsigned bv_get_dpi_for_monitor(intptr_t monitor)
{
    if (!qGuiApp)
        return 96;
    const QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* screen
        = monitor >= 0 && monitor < screens.size() ? screens.at(int(monitor)) : QGuiApplication::primaryScreen();
    return screen ? unsigned(qRound(96 * screen->devicePixelRatio())) : 96;
}

// Flushes the C streams and clears any error state on the C++ standard streams, so later writes to
// them are not dropped.
void bv_resync_output_streams(void)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::cout.clear();
    std::cerr.clear();
    std::clog.clear();
}

} // extern "C"
