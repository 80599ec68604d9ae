// The Windows Hello plug-in over a stand-in for the system's verifier (the real one exists only on
// Windows): the answer chosen for every outcome, the way answers reach the channel, and the
// module's client and LocalBiometricAuth on top.

#include "bervasto/channels/channel_hub.h"
#include "bervasto/protocol/channels.h"
#include "core/platform/windows_hello_client.h"
#include "core/security/local_biometric_auth.h"
#include "support/run.h"
#include "windows_hello/windows_hello_plugin.h"

#include <QThread>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

using namespace bervasto;
using namespace bervasto::channels;
using namespace bervasto::plugins::windows_hello;
using bervasto::plugins::WindowsHelloPlugin;
using bervasto::test::await;
using bervasto::test::spinUntil;
using Confirmation = WindowsHelloService::Confirmation;

namespace {

const QString kReason = QStringLiteral("افتح Bervasto");
constexpr std::int32_t kAccessDenied = std::int32_t(0x80070005u);

// The answers of the stand-in verifier and what it was asked.
struct VerifierScript {
    enum class Mode { Immediately, FromAnotherThread, Hold };

    std::mutex mutex;
    Mode mode = Mode::Immediately;
    SystemAnswer<Availability> availability = SystemAnswer<Availability>::of(Availability::Available);
    SystemAnswer<Verification> verification = SystemAnswer<Verification>::of(Verification::Verified);
    int availabilityChecks = 0;
    std::vector<std::uintptr_t> windows;
    std::vector<std::wstring> reasons;
    std::vector<VerificationDone> held;
    std::vector<std::thread> threads;

    ~VerifierScript()
    {
        for (std::thread& thread : threads)
            thread.join();
    }

    template <typename Done, typename Answer> void answer(Done done, const Answer& answer)
    {
        if (mode == Mode::FromAnotherThread) {
            threads.emplace_back([done = std::move(done), answer]() {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                done(answer);
            });
        } else {
            done(answer);
        }
    }
};

class ScriptedVerifier final : public ConsentVerifier {
public:
    explicit ScriptedVerifier(std::shared_ptr<VerifierScript> script)
        : script_(std::move(script))
    {
    }

    void checkAvailability(AvailabilityDone done) noexcept override
    {
        const std::lock_guard<std::mutex> lock(script_->mutex);
        ++script_->availabilityChecks;
        script_->answer(std::move(done), script_->availability);
    }

    void requestVerification(std::uintptr_t window, const std::wstring& reason, VerificationDone done) noexcept override
    {
        const std::lock_guard<std::mutex> lock(script_->mutex);
        script_->windows.push_back(window);
        script_->reasons.push_back(reason);
        if (script_->mode == VerifierScript::Mode::Hold)
            script_->held.push_back(std::move(done));
        else
            script_->answer(std::move(done), script_->verification);
    }

private:
    std::shared_ptr<VerifierScript> script_;
};

// Forwards to the hub's platform side and notes the thread every answer is sent from.
class ThreadNotingMessenger final : public BinaryMessenger {
public:
    explicit ThreadNotingMessenger(BinaryMessenger& inner)
        : inner_(inner)
    {
    }

    void send(const QString& channel, const QByteArray& message, BinaryReply reply) override
    {
        inner_.send(channel, message, std::move(reply));
    }

    void setHandler(const QString& channel, BinaryHandler handler) override
    {
        if (!handler) {
            inner_.setHandler(channel, {});
            return;
        }
        inner_.setHandler(channel, [this, handler](const QByteArray& message, const BinaryReply& reply) {
            handler(message, [this, reply](const QByteArray& answer) {
                const std::lock_guard<std::mutex> lock(mutex_);
                answerThreads.push_back(QThread::currentThread());
                reply(answer);
            });
        });
    }

    std::vector<QThread*> threads()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return answerThreads;
    }

private:
    BinaryMessenger& inner_;
    std::mutex mutex_;
    std::vector<QThread*> answerThreads;
};

class WindowsHelloTest : public ::testing::Test {
protected:
    std::unique_ptr<WindowsHelloPlugin> makePlugin(QWindow* view = nullptr)
    {
        return std::make_unique<WindowsHelloPlugin>(platform, view, std::make_unique<ScriptedVerifier>(script));
    }

    QVariant call(const QString& method, const QVariant& arguments = {})
    {
        return await(
            MethodChannel(hub.module(), QString::fromLatin1(protocol::windows_hello::channel)).call(method, arguments));
    }

    QString errorCode(const QString& method, const QVariant& arguments = {})
    {
        try {
            call(method, arguments);
        } catch (const PlatformException& e) {
            return e.code();
        }
        return {};
    }

    static QVariantMap reasonArgument(const QVariant& reason) { return { { QStringLiteral("reason"), reason } }; }

    ChannelHub hub;
    ThreadNotingMessenger platform { hub.platform() };
    std::shared_ptr<VerifierScript> script = std::make_shared<VerifierScript>();
};

// What each answer of the system becomes on the channel -------------------------------------------

struct AvailabilityCase {
    const char* name;
    SystemAnswer<Availability> answer;
    bool supported;
    bool enrolled;
    bool fails;
};

class AvailabilityAnswerTest : public ::testing::TestWithParam<AvailabilityCase> { };

TEST_P(AvailabilityAnswerTest, SupportedAndEnrolledOnlyWhenAvailable)
{
    const AvailabilityCase& c = GetParam();
    const ChannelAnswer support = supportAnswer(c.answer);
    const ChannelAnswer kinds = enrolledKindsAnswer(c.answer);
    if (c.fails) {
        EXPECT_FALSE(support.ok);
        EXPECT_FALSE(kinds.ok);
        EXPECT_EQ(support.code, QStringLiteral("not_available"));
        EXPECT_EQ(kinds.code, QStringLiteral("not_available"));
        EXPECT_TRUE(support.message.contains(QStringLiteral("0x80070005"))) << support.message.toStdString();
        return;
    }
    ASSERT_TRUE(support.ok);
    ASSERT_TRUE(kinds.ok);
    EXPECT_EQ(support.result, QVariant(c.supported));
    ASSERT_EQ(kinds.result.typeId(), QMetaType::QVariantList);
    // The device counts as supported exactly when something is enrolled.
    EXPECT_EQ(kinds.result.toList(), c.enrolled ? QVariantList { QStringLiteral("windows_hello") } : QVariantList());
}

INSTANTIATE_TEST_SUITE_P(Outcomes, AvailabilityAnswerTest,
    ::testing::Values(
        AvailabilityCase { "Available", SystemAnswer<Availability>::of(Availability::Available), true, true, false },
        AvailabilityCase {
            "DeviceNotPresent", SystemAnswer<Availability>::of(Availability::DeviceNotPresent), false, false, false },
        AvailabilityCase { "NotConfiguredForUser", SystemAnswer<Availability>::of(Availability::NotConfiguredForUser),
            false, false, false },
        AvailabilityCase {
            "DisabledByPolicy", SystemAnswer<Availability>::of(Availability::DisabledByPolicy), false, false, false },
        AvailabilityCase {
            "DeviceBusy", SystemAnswer<Availability>::of(Availability::DeviceBusy), false, false, false },
        AvailabilityCase {
            "Unrecognised", SystemAnswer<Availability>::of(Availability::Unrecognised), false, false, false },
        AvailabilityCase { "CallFailed", SystemAnswer<Availability>::failed(kAccessDenied), false, false, true }),
    [](const auto& info) { return std::string(info.param.name); });

struct VerificationCase {
    const char* name;
    SystemAnswer<Verification> answer;
    // The reply text, or empty for the error "not_available".
    QString reply;
    Confirmation confirmation;
};

class VerificationAnswerTest : public WindowsHelloTest, public ::testing::WithParamInterface<VerificationCase> { };

TEST_P(VerificationAnswerTest, ChosenReply)
{
    const VerificationCase& c = GetParam();
    const ChannelAnswer answer = confirmationAnswer(c.answer);
    if (c.reply.isEmpty()) {
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(answer.code, QStringLiteral("not_available"));
        EXPECT_FALSE(answer.message.isEmpty());
    } else {
        ASSERT_TRUE(answer.ok);
        EXPECT_EQ(answer.result, QVariant(c.reply));
    }
}

TEST_P(VerificationAnswerTest, ReachesTheClientAndTheLock)
{
    const VerificationCase& c = GetParam();
    script->verification = c.answer;
    script->mode = VerifierScript::Mode::FromAnotherThread;
    const auto plugin = makePlugin();
    auto client = std::make_shared<platform::WindowsHelloClient>(hub.module());
    if (c.reply.isEmpty()) {
        EXPECT_THROW(await(client->confirmUser(kReason)), PlatformException);
    } else {
        EXPECT_EQ(await(client->confirmUser(kReason)), c.confirmation);
    }
    LocalBiometricAuth auth(client);
    EXPECT_EQ(await(auth.authenticate(kReason)), c.confirmation == Confirmation::Success);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, VerificationAnswerTest,
    ::testing::Values(VerificationCase { "Verified", SystemAnswer<Verification>::of(Verification::Verified),
                          QStringLiteral("success"), Confirmation::Success },
        VerificationCase { "Canceled", SystemAnswer<Verification>::of(Verification::Canceled),
            QStringLiteral("cancelled"), Confirmation::Cancelled },
        VerificationCase { "RetriesExhausted", SystemAnswer<Verification>::of(Verification::RetriesExhausted),
            QStringLiteral("failed"), Confirmation::Failed },
        VerificationCase { "DeviceNotPresent", SystemAnswer<Verification>::of(Verification::DeviceNotPresent), {},
            Confirmation::Error },
        VerificationCase { "NotConfiguredForUser", SystemAnswer<Verification>::of(Verification::NotConfiguredForUser),
            {}, Confirmation::Error },
        VerificationCase { "DisabledByPolicy", SystemAnswer<Verification>::of(Verification::DisabledByPolicy), {},
            Confirmation::Error },
        VerificationCase {
            "DeviceBusy", SystemAnswer<Verification>::of(Verification::DeviceBusy), {}, Confirmation::Error },
        VerificationCase {
            "Unrecognised", SystemAnswer<Verification>::of(Verification::Unrecognised), {}, Confirmation::Error },
        VerificationCase { "CallFailed", SystemAnswer<Verification>::failed(kAccessDenied), {}, Confirmation::Error }),
    [](const auto& info) { return std::string(info.param.name); });

// The plug-in over the channel ----------------------------------------------------------------------

TEST_F(WindowsHelloTest, TheLockSeesWindowsHelloOnlyWhenTheVerifierIsAvailable)
{
    const auto plugin = makePlugin();
    for (const auto& [availability, expected] : { std::pair { Availability::Available, true },
             std::pair { Availability::NotConfiguredForUser, false }, std::pair { Availability::DeviceBusy, false } }) {
        script->availability = SystemAnswer<Availability>::of(availability);
        LocalBiometricAuth auth(std::make_shared<platform::WindowsHelloClient>(hub.module()));
        EXPECT_EQ(await(auth.isAvailable()), expected);
    }
    // A failing check is "not available", never an error towards the lock.
    script->availability = SystemAnswer<Availability>::failed(kAccessDenied);
    LocalBiometricAuth auth(std::make_shared<platform::WindowsHelloClient>(hub.module()));
    EXPECT_FALSE(await(auth.isAvailable()));
}

TEST_F(WindowsHelloTest, AnswersFromTheSystemsThreadsReachTheChannelOnTheUiThread)
{
    script->mode = VerifierScript::Mode::FromAnotherThread;
    const auto plugin = makePlugin();
    EXPECT_EQ(call(QStringLiteral("isDeviceSupported")), QVariant(true));
    EXPECT_EQ(call(QStringLiteral("getEnrolledKinds")), QVariant(QVariantList { QStringLiteral("windows_hello") }));
    EXPECT_EQ(call(QStringLiteral("authenticate"), reasonArgument(kReason)), QVariant(QStringLiteral("success")));
    const std::vector<QThread*> threads = platform.threads();
    ASSERT_EQ(threads.size(), 3u);
    for (QThread* thread : threads)
        EXPECT_EQ(thread, QCoreApplication::instance()->thread());
}

TEST_F(WindowsHelloTest, TheReasonAndTheViewsWindowReachTheVerifier)
{
    QWindow view;
    view.create();
    ASSERT_NE(view.winId(), WId(0));
    {
        const auto plugin = makePlugin(&view);
        call(QStringLiteral("authenticate"), reasonArgument(kReason));
    }
    {
        const auto plugin = makePlugin(nullptr);
        call(QStringLiteral("authenticate"), reasonArgument(QString()));
    }
    ASSERT_EQ(script->windows.size(), 2u);
    EXPECT_EQ(script->windows[0], std::uintptr_t(view.winId()));
    EXPECT_EQ(script->windows[1], std::uintptr_t(0));
    EXPECT_EQ(script->reasons[0], kReason.toStdWString());
    EXPECT_EQ(script->reasons[1], std::wstring());
}

TEST_F(WindowsHelloTest, AuthenticateNeedsAReasonText)
{
    const auto plugin = makePlugin();
    for (const QVariant& arguments : { QVariant(), QVariant(kReason), QVariant(QVariantMap()),
             QVariant(reasonArgument(5)), QVariant(reasonArgument(QVariant())) }) {
        EXPECT_EQ(errorCode(QStringLiteral("authenticate"), arguments), QStringLiteral("bad_arguments"));
    }
    EXPECT_TRUE(script->reasons.empty());
    EXPECT_THROW(call(QStringLiteral("enroll")), MissingPluginException);
}

TEST_F(WindowsHelloTest, OnePromptAtATimeWhileTheLoopKeepsRunning)
{
    script->mode = VerifierScript::Mode::Hold;
    const auto plugin = makePlugin();
    auto client = std::make_shared<platform::WindowsHelloClient>(hub.module());
    std::optional<Confirmation> first;
    // Named: the coroutine refers to the lambda's captures while it waits.
    auto confirm = [&]() -> QCoro::Task<void> {
        const Confirmation confirmation = co_await client->confirmUser(kReason);
        first = confirmation;
    };
    auto waiting = confirm();
    ASSERT_TRUE(spinUntil([&]() { return script->held.size() == 1; }));

    // The prompt is open: the loop runs, other questions are answered, a second prompt is refused.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&]() { ++ticks; });
    timer.start(1);
    EXPECT_EQ(call(QStringLiteral("isDeviceSupported")), QVariant(true));
    EXPECT_EQ(errorCode(QStringLiteral("authenticate"), reasonArgument(kReason)), QStringLiteral("not_available"));
    EXPECT_TRUE(spinUntil([&]() { return ticks >= 3; }));
    EXPECT_FALSE(first.has_value());
    EXPECT_EQ(script->held.size(), 1u);

    // The user answers on the system's thread; the next prompt may open after that.
    std::thread([done = script->held[0]]() { done(SystemAnswer<Verification>::of(Verification::Canceled)); }).join();
    ASSERT_TRUE(spinUntil([&]() { return first.has_value(); }));
    EXPECT_EQ(*first, Confirmation::Cancelled);
    script->mode = VerifierScript::Mode::Immediately;
    EXPECT_EQ(call(QStringLiteral("authenticate"), reasonArgument(kReason)), QVariant(QStringLiteral("success")));
}

TEST_F(WindowsHelloTest, APromptStillOpenWhenThePluginGoesAwayEndsTheCallAndItsLateAnswerIsDropped)
{
    script->mode = VerifierScript::Mode::Hold;
    auto plugin = makePlugin();
    std::optional<QString> code;
    const MethodChannel channel(hub.module(), QString::fromLatin1(protocol::windows_hello::channel));
    auto confirm = [&]() -> QCoro::Task<void> {
        try {
            QCoro::Task<QVariant> answer = channel.call(QStringLiteral("authenticate"), reasonArgument(kReason));
            co_await std::move(answer);
            code = QString();
        } catch (const PlatformException& e) {
            code = e.code();
        }
    };
    auto waiting = confirm();
    ASSERT_TRUE(spinUntil([&]() { return script->held.size() == 1; }));
    plugin.reset();
    ASSERT_TRUE(spinUntil([&]() { return code.has_value(); }));
    EXPECT_EQ(*code, QStringLiteral("no_answer"));

    // The system answers after all, from its own thread: nothing is left to take it.
    const std::size_t answered = platform.threads().size();
    std::thread([done = script->held[0]]() { done(SystemAnswer<Verification>::of(Verification::Verified)); }).join();
    QCoreApplication::processEvents();
    EXPECT_EQ(platform.threads().size(), answered);
}

} // namespace
