// The engine through its C embedding interface, in this process, with the test module and a test
// plug-in; the test plays the host.

#include "bervasto/channels/event_channel.h"
#include "bervasto/channels/method_channel.h"
#include "bervasto/engine.h"
#include "bervasto/plugin_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace bervasto;
using namespace bervasto::channels;
using ::testing::HasSubstr;

namespace {

// Talks with the test module: answers "test/echo", streams three events on "test/events", calls
// the module on "test/module", and ends the loop on "test/done".
class TestPlugin {
public:
    // The channel objects are temporaries. The test relies on the handlers they install staying
    // registered with the messenger after the temporaries are gone.
    TestPlugin(BinaryMessenger& messenger, QWindow*)
        : messenger_(messenger)
    {
        MethodChannel(messenger, QStringLiteral("test/echo"))
            .setMethodCallHandler([this](const MethodCall& call, const MethodReply& reply) {
                echoed.append(call.arguments);
                // Replies with the same arguments, so the module can print what came back.
                reply.success(call.arguments);
            });
        EventChannel(messenger, QStringLiteral("test/events"))
            .setStreamHandler(StreamHandler {
                [this](const QVariant& args, const EventSink& sink) -> std::optional<PlatformException> {
                    listenArgs.append(args);
                    for (int i = 1; i <= 3; ++i)
                        sink.success(i);
                    return std::nullopt;
                },
                [this](const QVariant&) { ++cancels; } });
        MethodChannel(messenger, QStringLiteral("test/done"))
            .setMethodCallHandler([](const MethodCall&, const MethodReply& reply) {
                reply.success();
                // Ending the event loop makes bv_engine_run return 0 in the test.
                QCoreApplication::exit(0);
            });
        // registerPlugin creates the plugin itself, so this list is how the test reaches the
        // instance. The destructor's removal lets the test check that destroying the controller
        // destroyed the plugin.
        instances.append(this);
    }
    ~TestPlugin() { instances.removeAll(this); }

    void callModule()
    {
        // The coroutine writes the module's answer through out once the reply arrives, which
        // happens only while the loop runs.
        auto task = [](BinaryMessenger& m, QVariant* out) -> QCoro::Task<void> {
            *out = co_await MethodChannel(m, QStringLiteral("test/module"))
                       .call(QStringLiteral("ping"), QStringLiteral("p"));
        };
        // Keeping the task in a member keeps it owned by the plugin after callModule returns.
        pending = task(messenger_, &moduleAnswer);
    }

    static inline QList<TestPlugin*> instances;
    QVariantList echoed;
    QVariantList listenArgs;
    int cancels = 0;
    QVariant moduleAnswer;

private:
    BinaryMessenger& messenger_;
    QCoro::Task<void> pending;
};

class EngineTest : public ::testing::Test {
protected:
    // Writes a 1x1 red PNG under assets/, which the "asset" scenario loads (image_status in its
    // output).
    void SetUp() override
    {
        ASSERT_TRUE(assets.isValid());
        QDir(assets.path()).mkpath(QStringLiteral("assets"));
        QImage pixel(1, 1, QImage::Format_ARGB32);
        pixel.fill(Qt::red);
        ASSERT_TRUE(pixel.save(assets.filePath(QStringLiteral("assets/pixel.png"))));
    }

    // The UTF-8 copies and the pointers to them are members, so the char pointers handed to
    // bv_engine_create stay valid after this returns. They are rebuilt on each call.
    BvEngineRef makeEngine(const QStringList& args, const char* module = BERVASTO_TEST_MODULE)
    {
        assetPath = assets.path().toUtf8();
        argStore.clear();
        argv.clear();
        for (const QString& a : args)
            argStore.append(a.toUtf8());
        for (const QByteArray& a : argStore)
            argv.push_back(a.constData());
        BvEngineProperties project {};
        project.assets_path = assetPath.constData();
        project.icu_data_path = "icudtl.dat";
        project.module_path = module;
        // argv holds only the listed arguments, with no program name in front.
        project.entrypoint_argc = int(argv.size());
        project.entrypoint_argv = argv.data();
        return bv_engine_create(&project);
    }

    // Runs the loop until something ends it, or 15 s.
    static int run(BvEngineRef engine)
    {
        // If the scenario never ends the loop, the timer exits it with 99 so the test fails
        // instead of hanging.
        QTimer::singleShot(15000, qApp, []() { QCoreApplication::exit(99); });
        return bv_engine_run(engine);
    }

    QTemporaryDir assets;
    QByteArray assetPath;
    QList<QByteArray> argStore;
    std::vector<const char*> argv;
};

TEST_F(EngineTest, ModuleAndPluginTalkBothWaysAndAsAStream)
{
    ::testing::internal::CaptureStdout();
    // The engine is handed straight to the controller. The test reaches it later through
    // bv_view_controller_get_engine and never destroys it separately.
    BvViewControllerRef controller = bv_view_controller_create(320, 200, makeEngine({ QStringLiteral("roundtrip") }));
    ASSERT_NE(controller, nullptr);
    BvEngineRef engine = bv_view_controller_get_engine(controller);
    plugins::registerPlugin<TestPlugin>(bv_engine_get_plugin_registrar(engine, "TestPlugin"));
    ASSERT_EQ(TestPlugin::instances.size(), 1);
    TestPlugin* plugin = TestPlugin::instances.first();
    // The call is issued before the loop starts and is answered only once run is under way.
    plugin->callModule();

    EXPECT_EQ(run(engine), 0);
    const std::string out = ::testing::internal::GetCapturedStdout();
    // The module prints its results to standard output, which is captured. Each line is checked as
    // a substring, so its order in the output is not fixed.
    EXPECT_THAT(out, HasSubstr("entry=[[\"roundtrip\"]]"));
    EXPECT_THAT(out, HasSubstr("echo=[{\"n\":42}]"));
    EXPECT_THAT(out, HasSubstr("events=[[1,2,3]]"));
    EXPECT_EQ(plugin->echoed, (QVariantList { QVariantMap { { QStringLiteral("n"), qint64(42) } } }));
    EXPECT_EQ(plugin->listenArgs, QVariantList { QStringLiteral("go") });
    // One cancel means the module stopped listening once, after receiving the three events.
    EXPECT_EQ(plugin->cancels, 1);
    EXPECT_EQ(plugin->moduleAnswer,
        QVariant(QVariantMap {
            { QStringLiteral("got"), QStringLiteral("ping") }, { QStringLiteral("args"), QStringLiteral("p") } }));

    bv_view_controller_destroy(controller);
    EXPECT_TRUE(TestPlugin::instances.isEmpty());
}

TEST_F(EngineTest, NextFrameCallbackRunsOnceAfterAFrame)
{
    BvViewControllerRef controller = bv_view_controller_create(320, 200, makeEngine({ QStringLiteral("idle") }));
    ASSERT_NE(controller, nullptr);
    BvEngineRef engine = bv_view_controller_get_engine(controller);
    // The callbacks are captureless lambdas passed as plain function pointers. Everything they
    // need, including the engine and controller, travels through this struct's address as the
    // void* argument.
    struct Counts {
        int replaced = 0;
        int fired = 0;
        BvEngineRef engine;
        BvViewControllerRef controller;
    } counts { 0, 0, engine, controller };

    bv_engine_set_next_frame_callback(
        engine, [](void* c) { ++static_cast<Counts*>(c)->replaced; }, &counts);
    // Replaces the earlier one before any frame.
    bv_engine_set_next_frame_callback(
        engine,
        [](void* data) {
            auto* c = static_cast<Counts*>(data);
            // The first firing installs a second callback and forces another frame. Reaching 2
            // then ends the loop, which proves each callback runs once and is cleared after
            // firing.
            if (++c->fired == 1) {
                // A second frame needs a new callback; this one ran once.
                bv_engine_set_next_frame_callback(
                    c->engine,
                    [](void* d) {
                        ++static_cast<Counts*>(d)->fired;
                        QCoreApplication::exit(0);
                    },
                    c);
                bv_view_controller_force_redraw(c->controller);
            }
        },
        &counts);
    // Opens the view's window and asks for a redraw so that a first frame is produced.
    bv_view_open_window(bv_view_controller_get_view(controller), "t", 0, 0);
    bv_view_controller_force_redraw(controller);
    EXPECT_EQ(run(engine), 0);
    // The first callback set must never run, because the second call replaced it.
    EXPECT_EQ(counts.replaced, 0);
    EXPECT_EQ(counts.fired, 2);
    bv_view_controller_destroy(controller);
}

TEST_F(EngineTest, RegistrarsAreKeptByNameInOrderAndReleasedInReverse)
{
    BvViewControllerRef controller = bv_view_controller_create(100, 100, makeEngine({ QStringLiteral("idle") }));
    ASSERT_NE(controller, nullptr);
    BvEngineRef engine = bv_view_controller_get_engine(controller);
    // Asking again for the name "A" returns the same registrar, and a new name gives a different
    // one.
    BvPluginRegistrarRef a = bv_engine_get_plugin_registrar(engine, "A");
    BvPluginRegistrarRef b = bv_engine_get_plugin_registrar(engine, "B");
    EXPECT_NE(a, b);
    EXPECT_EQ(bv_engine_get_plugin_registrar(engine, "A"), a);
    EXPECT_NE(bv_plugin_registrar_get_messenger(a), nullptr);
    EXPECT_EQ(bv_plugin_registrar_get_view(a), bv_view_controller_get_view(controller));
    EXPECT_NE(plugins::viewWindow(a), nullptr);

    // This is static so the captureless destruction handlers can reach it. It is cleared first in
    // case the test runs more than once.
    static QStringList released;
    released.clear();
    bv_plugin_registrar_set_destruction_handler(
        a, [](void*) { released.append(QStringLiteral("A")); }, nullptr);
    bv_plugin_registrar_set_destruction_handler(
        b, [](void*) { released.append(QStringLiteral("B")); }, nullptr);
    bv_view_controller_destroy(controller);
    // The handlers run in reverse order of registrar creation: B before A.
    EXPECT_EQ(released, (QStringList { QStringLiteral("B"), QStringLiteral("A") }));
}

TEST_F(EngineTest, MessagesToAModuleChannelWithoutHandlerGetAnEmptyReply)
{
    BvViewControllerRef controller = bv_view_controller_create(100, 100, makeEngine({ QStringLiteral("idle") }));
    ASSERT_NE(controller, nullptr);
    BvEngineRef engine = bv_view_controller_get_engine(controller);
    // The registrar's name does not matter here; any registrar's messenger reaches the module
    // side.
    BvMessengerRef messenger = bv_plugin_registrar_get_messenger(bv_engine_get_plugin_registrar(engine, "P"));
    // This starts at -1 so that a value of 0 can only come from the callback having run.
    static int replySize = -1;
    const uint8_t message[] = { 1, 2 };
    ASSERT_TRUE(bv_messenger_send_with_reply(
        messenger, "nobody", message, sizeof message,
        [](const uint8_t*, size_t size, void*) {
            // An empty reply, not a missing callback, is how an unhandled channel answers.
            replySize = int(size);
            QCoreApplication::exit(0);
        },
        nullptr));
    EXPECT_EQ(run(engine), 0);
    EXPECT_EQ(replySize, 0);
    bv_view_controller_destroy(controller);
}

TEST_F(EngineTest, AssetsAreServedFromTheAssetFolderOnly)
{
    ::testing::internal::CaptureStdout();
    BvViewControllerRef controller = bv_view_controller_create(100, 100, makeEngine({ QStringLiteral("asset") }));
    ASSERT_NE(controller, nullptr);
    // The "asset" scenario does not end the loop itself, so a short timer ends it with 0 after the
    // module has printed.
    QTimer::singleShot(300, qApp, []() { QCoreApplication::exit(0); });
    EXPECT_EQ(run(bv_view_controller_get_engine(controller)), 0);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_THAT(
        out, HasSubstr("asset_key=" + QDir(assets.path()).filePath(QStringLiteral("assets/x.txt")).toStdString()));
    // asset_escape is printed with nothing after it, meaning a key pointing outside the asset
    // folder resolves to nothing.
    EXPECT_THAT(out, HasSubstr("asset_escape=\n"));
    EXPECT_THAT(out, HasSubstr("image_status=1")); // Image.Ready
    bv_view_controller_destroy(controller);
}

// module is the library path to load, and message is a substring the standard error output must
// contain.
struct FailCase {
    const char* name;
    QStringList args;
    const char* module;
    const char* message;
};

// Combines the engine fixture, which supplies makeEngine, with a parameter.
class EngineFailureTest : public EngineTest, public ::testing::WithParamInterface<FailCase> { };

TEST_P(EngineFailureTest, ViewControllerCreationFailsWithAReason)
{
    const FailCase& c = GetParam();
    ::testing::internal::CaptureStderr();
    // Creation must fail with nullptr, and the reason must still be written to standard error
    // alongside the generic failure line.
    EXPECT_EQ(bv_view_controller_create(100, 100, makeEngine(c.args, c.module)), nullptr);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(err, HasSubstr(c.message));
    EXPECT_THAT(err, HasSubstr("Failed to create view controller."));
}

INSTANTIATE_TEST_SUITE_P(Cases, EngineFailureTest,
    ::testing::Values(FailCase { "missing_module", {}, "/nonexistent/app.so",
                          "the application module /nonexistent/app.so is missing" },
        FailCase { "not_a_library", {}, BERVASTO_NOT_A_MODULE, "cannot be loaded" },
        FailCase { "no_entry_point", {}, BERVASTO_NO_ENTRY_MODULE, "has no entry point bervasto_module_main_v1" },
        FailCase { "entry_fails", { QStringLiteral("fail") }, BERVASTO_TEST_MODULE, "entry point returned 7" },
        FailCase { "entry_throws", { QStringLiteral("throw") }, BERVASTO_TEST_MODULE, "failed to start: no start" }),
    [](const auto& info) { return std::string(info.param.name); });

// Each call with a null handle returns an empty or false result instead of failing. With no engine
// yet, the DPI query returns 96.
TEST(EngineApi, NullAndBadArgumentsAreHarmless)
{
    EXPECT_FALSE(bv_engine_destroy(nullptr));
    EXPECT_EQ(bv_engine_get_plugin_registrar(nullptr, "x"), nullptr);
    EXPECT_EQ(bv_view_controller_get_view(nullptr), nullptr);
    EXPECT_FALSE(bv_messenger_send(nullptr, "c", nullptr, 0));
    EXPECT_EQ(bv_view_get_native_window(nullptr), 0u);
    EXPECT_EQ(bv_get_dpi_for_monitor(0), 96u); // no engine yet
    ::testing::internal::CaptureStderr();
    // A null engine passed to bv_view_controller_create still prints the generic failure line
    // checked below.
    EXPECT_EQ(bv_engine_create(nullptr), nullptr);
    EXPECT_EQ(bv_view_controller_create(10, 10, nullptr), nullptr);
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("Failed to create view controller."));
}

} // namespace
