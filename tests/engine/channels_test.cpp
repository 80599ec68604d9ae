/*
 * Tests the in-process hub that joins a module side and a platform side. It covers method calls in
 * both directions and how each kind of handler failure reaches the caller as an exception or error
 * code. It also covers delivery through the event loop, replies counted once, pending sends
 * answered when a hub is destroyed, codec failures on sending and receiving, and event streams
 * with data, errors, cancel and refusal. Tests wait for deliveries with spinUntil or
 * processEvents, because nothing is delivered synchronously.
 */
#include "bervasto/channels/channel_hub.h"
#include "bervasto/channels/event_channel.h"
#include "bervasto/channels/method_channel.h"
#include "support/run.h"

#include <QDateTime>
#include <QSize>

#include <gtest/gtest.h>

using namespace bervasto;
using namespace bervasto::channels;
using bervasto::test::await;
using bervasto::test::spinUntil;

namespace {

class ChannelsTest : public ::testing::Test {
protected:
    ChannelHub hub;
};

// Either side can call the other: the module calls a plug-in, a plug-in calls the module.
TEST_F(ChannelsTest, MethodCallsWorkBothWays)
{
    struct Direction {
        BinaryMessenger* caller;
        BinaryMessenger* callee;
    };
    for (const Direction d :
        { Direction { &hub.module(), &hub.platform() }, Direction { &hub.platform(), &hub.module() } }) {
        // The handler echoes the method name and arguments back, so the caller can see what was
        // sent.
        MethodChannel(*d.callee, QStringLiteral("c"))
            .setMethodCallHandler([](const MethodCall& call, const MethodReply& reply) {
                reply.success(QVariantList { call.method, call.arguments });
            });
        const QVariant answer = await(MethodChannel(*d.caller, QStringLiteral("c")).call(QStringLiteral("m"), 5));
        // The int argument comes back as qint64 after the round trip.
        EXPECT_EQ(answer, QVariant(QVariantList { QStringLiteral("m"), qint64(5) }));
        // The caller's own side never answers its calls.
        EXPECT_THROW(
            await(MethodChannel(*d.callee, QStringLiteral("c")).call(QStringLiteral("m"))), MissingPluginException);
        // Clearing the handler matters for the next round. There the old callee's side becomes the
        // caller, and a leftover handler would answer its self-call instead of throwing
        // MissingPluginException.
        MethodChannel(*d.callee, QStringLiteral("c")).setMethodCallHandler({});
    }
}

struct FailureCase {
    const char* name;
    std::function<void(const MethodReply&)> handler;
    QString code; // empty: MissingPluginException
};

class ChannelFailureTest : public ChannelsTest, public ::testing::WithParamInterface<FailureCase> { };

TEST_P(ChannelFailureTest, ReachesTheCaller)
{
    const FailureCase& c = GetParam();
    if (c.handler)
        MethodChannel(hub.platform(), QStringLiteral("f"))
            .setMethodCallHandler([&c](const MethodCall&, const MethodReply& reply) { c.handler(reply); });
    try {
        await(MethodChannel(hub.module(), QStringLiteral("f")).call(QStringLiteral("m")));
        FAIL() << "no exception";
    } catch (const PlatformException& e) {
        EXPECT_EQ(e.code(), c.code);
    } catch (const MissingPluginException&) {
        EXPECT_TRUE(c.code.isEmpty());
    }
}

// notImplemented gives the same MissingPluginException as having no handler. A reply never
// answered gives no_answer, a handler that throws gives exception, and an unencodable QDateTime
// gives codec. After an error, a later success is ignored.
INSTANTIATE_TEST_SUITE_P(Cases, ChannelFailureTest,
    ::testing::Values(FailureCase { "no_handler", nullptr, {} },
        FailureCase { "not_implemented", [](const MethodReply& r) { r.notImplemented(); }, {} },
        FailureCase { "error",
            [](const MethodReply& r) { r.error(QStringLiteral("locked"), QStringLiteral("locked!")); },
            QStringLiteral("locked") },
        FailureCase { "never_answered", [](const MethodReply&) {}, QStringLiteral("no_answer") },
        FailureCase { "throws", [](const MethodReply&) { throw AppException(QStringLiteral("boom")); },
            QStringLiteral("exception") },
        FailureCase { "unencodable", [](const MethodReply& r) { r.success(QDateTime::currentDateTime()); },
            QStringLiteral("codec") },
        FailureCase { "first_answer_counts",
            [](const MethodReply& r) {
                r.error(QStringLiteral("first"), {});
                r.success(1);
            },
            QStringLiteral("first") }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChannelsTest, DeliveryWaitsForTheLoopSoLateHandlersStillGetTheMessage)
{
    int received = 0;
    // Sent before any handler exists. Delivery waits for the event loop, so the handler set just
    // after still gets the message.
    hub.module().send(QStringLiteral("late"), QByteArray("x"));
    hub.platform().setHandler(QStringLiteral("late"), [&](const QByteArray& message, const BinaryReply&) {
        EXPECT_EQ(message, QByteArray("x"));
        ++received;
    });
    // Setting the handler delivers nothing by itself; the message arrives only once the loop runs.
    EXPECT_EQ(received, 0);
    EXPECT_TRUE(spinUntil([&]() { return received == 1; }));
}

TEST_F(ChannelsTest, RepliesComeLaterAndOnce)
{
    hub.platform().setHandler(QStringLiteral("r"), [](const QByteArray&, const BinaryReply& reply) {
        reply(QByteArray("a"));
        reply(QByteArray("b"));
    });
    QList<QByteArray> answers;
    hub.module().send(QStringLiteral("r"), {}, [&](const QByteArray& answer) { answers.append(answer); });
    spinUntil([&]() { return !answers.isEmpty(); });
    // Gives a second reply the chance to arrive; the check shows it never does.
    QCoreApplication::processEvents();
    EXPECT_EQ(answers, QList<QByteArray> { QByteArray("a") });
}

// A caller waiting on a reply is never left waiting: the hub's end answers it empty, once, and no
// handler runs after it.
TEST_F(ChannelsTest, TheHubsEndAnswersWhatIsOnItsWayEmpty)
{
    bool handled = false;
    QList<QByteArray> answers;
    {
        // This hub is destroyed while the send is still queued.
        ChannelHub local;
        local.platform().setHandler(
            QStringLiteral("x"), [&](const QByteArray&, const BinaryReply&) { handled = true; });
        local.module().send(QStringLiteral("x"), {}, [&](const QByteArray& answer) { answers.append(answer); });
        EXPECT_TRUE(answers.isEmpty());
    }
    // The empty answer is given during destruction, before the loop runs again.
    EXPECT_EQ(answers, QList<QByteArray> { QByteArray() });
    QCoreApplication::processEvents();
    EXPECT_FALSE(handled);
    EXPECT_EQ(answers.size(), 1);
}

TEST_F(ChannelsTest, BadArgumentsFailTheCallerBeforeSending)
{
    bool reached = false;
    hub.platform().setHandler(QStringLiteral("b"), [&](const QByteArray&, const BinaryReply&) { reached = true; });
    // A QSize argument cannot be encoded, so the call throws CodecException and nothing is sent.
    EXPECT_THROW(
        await(MethodChannel(hub.module(), QStringLiteral("b")).call(QStringLiteral("m"), QVariant::fromValue(QSize()))),
        CodecException);
    QCoreApplication::processEvents();
    EXPECT_FALSE(reached);
}

TEST_F(ChannelsTest, MalformedCallsAreAnsweredWithAnError)
{
    MethodChannel(hub.platform(), QStringLiteral("m"))
        .setMethodCallHandler([](const MethodCall&, const MethodReply& r) { r.success(); });
    QByteArray answer;
    // A single byte that is not a valid call. The platform side answers with an error envelope,
    // and the handler is not involved.
    hub.module().send(QStringLiteral("m"), QByteArray::fromHex("09"), [&](const QByteArray& a) { answer = a; });
    ASSERT_TRUE(spinUntil([&]() { return !answer.isEmpty(); }));
    try {
        decodeEnvelope(answer, {}, {});
        FAIL();
    } catch (const PlatformException& e) {
        EXPECT_EQ(e.code(), QStringLiteral("bad_call"));
    }
}

TEST_F(ChannelsTest, EventStreamsDeliverUntilCancelled)
{
    std::optional<EventSink> sink;
    QVariantList listens;
    int cancels = 0;
    // The listen arguments reach the handler, and the sink it keeps is what pushes events to the
    // module side.
    EventChannel(hub.platform(), QStringLiteral("e"))
        .setStreamHandler(
            StreamHandler { [&](const QVariant& args, const EventSink& s) -> std::optional<PlatformException> {
                               listens.append(args);
                               sink = s;
                               return std::nullopt;
                           },
                [&](const QVariant&) { ++cancels; } });

    QVariantList events;
    QStringList errors;
    Subscription subscription = EventChannel(hub.module(), QStringLiteral("e"))
                                    .receiveStream(QStringLiteral("args"))
                                    .listen([&](const QVariant& v) { events.append(v); },
                                        [&](std::exception_ptr e) {
                                            try {
                                                std::rethrow_exception(std::move(e));
                                            } catch (const PlatformException& p) {
                                                errors.append(p.code());
                                            }
                                        });
    ASSERT_TRUE(spinUntil([&]() { return sink.has_value(); }));
    EXPECT_EQ(listens, QVariantList { QStringLiteral("args") });
    sink->success(1);
    // An error event goes to the error callback without ending the stream; the success after it
    // still arrives.
    sink->error(QStringLiteral("oops"), {});
    sink->success(QStringLiteral("two"));
    ASSERT_TRUE(spinUntil([&]() { return events.size() == 2; }));
    EXPECT_EQ(events, (QVariantList { qint64(1), QStringLiteral("two") }));
    EXPECT_EQ(errors, QStringList { QStringLiteral("oops") });

    subscription.cancel();
    // An event sent after cancel must not reach the listener. The stream handler's cancel runs
    // once, and the sink then reports inactive.
    sink->success(3); // already on its way: must not arrive
    ASSERT_TRUE(spinUntil([&]() { return cancels == 1; }));
    EXPECT_FALSE(sink->active());
    QCoreApplication::processEvents();
    EXPECT_EQ(events.size(), 2);
}

TEST_F(ChannelsTest, RefusedListenReachesTheErrorCallback)
{
    EventChannel(hub.platform(), QStringLiteral("e"))
        .setStreamHandler(StreamHandler { [](const QVariant&, const EventSink&) -> std::optional<PlatformException> {
                                             // Returning an exception from listen refuses the
                                             // stream, and its code reaches the listener's error
                                             // callback.
                                             return PlatformException(QStringLiteral("no"), QStringLiteral("refused"));
                                         },
            {} });
    QString code;
    Subscription s = EventChannel(hub.module(), QStringLiteral("e"))
                         .receiveStream()
                         .listen([](const QVariant&) {},
                             [&](std::exception_ptr e) {
                                 try {
                                     std::rethrow_exception(std::move(e));
                                 } catch (const PlatformException& p) {
                                     code = p.code();
                                 }
                             });
    EXPECT_TRUE(spinUntil([&]() { return !code.isEmpty(); }));
    EXPECT_EQ(code, QStringLiteral("no"));

    // A stream nobody produces is an error too.
    bool missing = false;
    // No stream handler is registered under "none", so listening fails with
    // MissingPluginException.
    Subscription none = EventChannel(hub.module(), QStringLiteral("none"))
                            .receiveStream()
                            .listen([](const QVariant&) {},
                                [&](std::exception_ptr e) {
                                    try {
                                        std::rethrow_exception(std::move(e));
                                    } catch (const MissingPluginException&) {
                                        missing = true;
                                    }
                                });
    EXPECT_TRUE(spinUntil([&]() { return missing; }));
}

} // namespace
