// DNS-SD discovery over a fake platform handler of the DNS-SD channel, and the plug-in's answers
// to malformed calls (which never reach the Avahi daemon).

#include "bervasto/channels/channel_hub.h"
#include "bervasto/channels/event_channel.h"
#include "bervasto/protocol/channels.h"
#include "dns_sd/dns_sd_plugin.h"
#include "features/sync/application/dns_sd_discovery.h"
#include "support/run.h"

#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

using namespace bervasto;
using namespace bervasto::channels;
namespace proto = bervasto::protocol::dns_sd;

namespace {

// Protocol constants are Latin-1 C strings; this turns them into the QString form used for channel
// names, method names and map keys.
QString key(const char* text)
{
    return QString::fromLatin1(text);
}

// The platform's side of the channel: records the calls, answers handles, refuses on demand and
// sends the events of the browsing it started.
class FakeDnsSd {
public:
    // The handler goes on the hub's platform side under the DNS-SD channel name. Every call is
    // recorded before anything else, so refused calls show up in calls too. A method listed in
    // refuse is answered only with the failed code and its message. startDiscovery gets a handle
    // and an event stream named after it. registerService gets a handle only. Any other method
    // succeeds with no value.
    explicit FakeDnsSd(ChannelHub& hub)
        : hub_(hub)
    {
        MethodChannel(hub.platform(), key(proto::channel))
            .setMethodCallHandler([this](const MethodCall& call, const MethodReply& reply) {
                calls.append(call);
                if (const auto refused = refuse.find(call.method); refused != refuse.end()) {
                    reply.error(key(proto::failed), refused->second);
                    return;
                }
                if (call.method == QLatin1String(proto::startDiscovery)) {
                    // Registration and browsing share one counter that starts at 40. So a start()
                    // that registers and then browses gets handle 41 for the service and 42 for
                    // the browsing, which the stop test checks.
                    const qint64 handle = ++lastHandle;
                    // The stream is named eventsPrefix plus the handle, for example eventsPrefix +
                    // "42". It is installed before the handle goes back, so when the module
                    // listens under that name a stream handler is already there.
                    EventChannel(hub_.platform(), key(proto::eventsPrefix) + QString::number(handle))
                        .setStreamHandler({
                            [this](const QVariant&, const EventSink& sink) -> std::optional<PlatformException> {
                                // Only one sink is held, so a later listen replaces an earlier
                                // one. Cancelling clears it, and that is how the tests see that
                                // the module closed the browsing stream.
                                this->sink.emplace(sink);
                                return std::nullopt;
                            },
                            [this](const QVariant&) { sink.reset(); },
                        });
                    reply.success(handle);
                } else if (call.method == QLatin1String(proto::registerService)) {
                    reply.success(++lastHandle);
                } else {
                    reply.success();
                }
            });
    }

    // Method names of the recorded calls, in arrival order, ready for sequence matchers.
    QStringList methods() const
    {
        QStringList names;
        for (const MethodCall& call : calls)
            names.append(call.method);
        return names;
    }

    // Delivery needs a listener. The event is pushed only once the module has listened on the
    // browsing stream, which is when sink is set.
    void send(const QVariant& event)
    {
        ASSERT_TRUE(test::spinUntil([this] { return sink.has_value(); })) << "nobody listens to the browsing";
        sink->success(event);
    }

    // Every call since the last clear, in arrival order. The tests clear it between phases so that
    // only the calls of the phase under test remain.
    QList<MethodCall> calls;
    // Maps a method name to an error message. A listed method is answered with proto::failed and
    // that message.
    std::map<QString, QString> refuse;
    std::optional<EventSink> sink;
    // Last handle handed out. The next one is this value plus one.
    qint64 lastHandle = 40;

private:
    ChannelHub& hub_;
};

QVariantMap service(QVariantMap txt, QVariantList addresses = { QStringLiteral("192.168.1.20") },
    const QVariant& host = QStringLiteral("desk.local"), const QVariant& port = qint64(5123),
    const QVariant& name = QStringLiteral("مكتب"))
{
    QVariantMap map { { key(proto::type), QStringLiteral("_bervasto-sync._tcp") }, { key(proto::addresses), addresses },
        { key(proto::txt), txt } };
    if (name.isValid())
        map.insert(key(proto::name), name);
    if (host.isValid())
        map.insert(key(proto::host), host);
    if (port.isValid())
        map.insert(key(proto::port), port);
    return map;
}

QVariantMap event(const char* status, const QVariantMap& service)
{
    return { { key(proto::status), key(status) }, { key(proto::service), service } };
}

// Values are byte arrays, as in TXT records, so cases can pass empty or non-UTF-8 bytes. An
// invalid QVariant leaves the key out entirely.
QVariantMap txt(const QVariant& id, const QVariant& name = QVariant())
{
    QVariantMap map;
    if (id.isValid())
        map.insert(QStringLiteral("id"), id);
    if (name.isValid())
        map.insert(QStringLiteral("name"), name);
    return map;
}

// A two-byte sequence that is not valid UTF-8, used wherever a TXT value must be rejected as text.
const QByteArray badUtf8("\xC3\x28", 2);

// Members are built in declaration order. The hub exists before the fake platform and the
// discovery that take it, and it is destroyed after them.
class DiscoveryTest : public ::testing::Test {
protected:
    // Starts as "own-id" on port 4711, then appends every peer the discovery reports to peers.
    void start(const QString& name = QStringLiteral("الاستقبال"))
    {
        test::await(discovery.start(QStringLiteral("own-id"), name, 4711));
        subscription = discovery.peers().listen([this](const DiscoveredPeer& peer) { peers.append(peer); });
    }

    ChannelHub hub;
    FakeDnsSd platform { hub };
    DnsSdDiscovery discovery { platform::DnsSdClient(hub.module()) };
    QList<DiscoveredPeer> peers;
    Subscription subscription;
};

// Each round registers before browsing and is stopped before the next, so the second round starts
// from a clean discovery. The TXT values are the UTF-8 bytes of the id and of the given name.
TEST_F(DiscoveryTest, AdvertisesTheListenerThenBrowses)
{
    struct Case {
        QString name;
        QString serviceName;
    };
    for (const Case& c : { Case { QStringLiteral("الاستقبال"), QStringLiteral("الاستقبال") },
             // Without a name the id stands in as the service name; TXT "name" stays empty.
             Case { QString(), QStringLiteral("own-id") } }) {
        SCOPED_TRACE(c.serviceName.toStdString());
        // Only the calls made by this round's start are checked.
        platform.calls.clear();
        test::await(discovery.start(QStringLiteral("own-id"), c.name, 4711));
        ASSERT_THAT(
            platform.methods(), ::testing::ElementsAre(key(proto::registerService), key(proto::startDiscovery)));
        const QVariantMap registered = platform.calls.at(0).arguments.toMap();
        EXPECT_EQ(registered.value(key(proto::name)), c.serviceName);
        EXPECT_EQ(registered.value(key(proto::type)), QStringLiteral("_bervasto-sync._tcp"));
        EXPECT_EQ(registered.value(key(proto::port)), qint64(4711));
        EXPECT_EQ(registered.value(key(proto::txt)).toMap(),
            (QVariantMap {
                { QStringLiteral("id"), QByteArray("own-id") }, { QStringLiteral("name"), c.name.toUtf8() } }));
        EXPECT_EQ(
            platform.calls.at(1).arguments.toMap().value(key(proto::type)), QStringLiteral("_bervasto-sync._tcp"));
        test::await(discovery.stop());
    }
}

TEST_F(DiscoveryTest, FoundServicesBecomePeers)
{
    struct Case {
        const char* what;
        QVariantMap event;
        std::optional<DiscoveredPeer> peer;
    };
    // Default address and port from service(), joined as address:port.
    const QString address = QStringLiteral("192.168.1.20:5123");
    const Case cases[] = {
        { "id and name", event(proto::found, service(txt(QByteArray("p1"), QByteArray("المحاسبة")))),
            DiscoveredPeer { QStringLiteral("p1"), QStringLiteral("المحاسبة"), address } },
        { "an empty TXT name stays empty", event(proto::found, service(txt(QByteArray("p1"), QByteArray()))),
            DiscoveredPeer { QStringLiteral("p1"), QString(), address } },
        { "no TXT name: the service name", event(proto::found, service(txt(QByteArray("p1")))),
            DiscoveredPeer { QStringLiteral("p1"), QStringLiteral("مكتب"), address } },
        { "a TXT name that is not UTF-8: the service name",
            event(proto::found, service(txt(QByteArray("p1"), badUtf8))),
            DiscoveredPeer { QStringLiteral("p1"), QStringLiteral("مكتب"), address } },
        { "no TXT name and no service name",
            event(proto::found,
                service(
                    txt(QByteArray("p1")), { QStringLiteral("10.0.0.2") }, QStringLiteral("h"), qint64(1), QVariant())),
            DiscoveredPeer { QStringLiteral("p1"), QString(), QStringLiteral("10.0.0.2:1") } },
        { "two addresses: the first",
            event(proto::found,
                service(txt(QByteArray("p1")), { QStringLiteral("10.0.0.7"), QStringLiteral("10.0.0.8") })),
            DiscoveredPeer { QStringLiteral("p1"), QStringLiteral("مكتب"), QStringLiteral("10.0.0.7:5123") } },
        { "no address: the host name", event(proto::found, service(txt(QByteArray("p1")), {})),
            DiscoveredPeer { QStringLiteral("p1"), QStringLiteral("مكتب"), QStringLiteral("desk.local:5123") } },
        { "no address and no host", event(proto::found, service(txt(QByteArray("p1")), {}, QVariant())), std::nullopt },
        { "no port",
            event(proto::found, service(txt(QByteArray("p1")), { QStringLiteral("10.0.0.7") }, {}, QVariant())),
            std::nullopt },
        { "no TXT id", event(proto::found, service(txt(QVariant(), QByteArray("x")))), std::nullopt },
        { "an empty TXT id", event(proto::found, service(txt(QByteArray()))), std::nullopt },
        { "a TXT id that is not UTF-8", event(proto::found, service(txt(badUtf8))), std::nullopt },
        { "a TXT id without a value",
            event(proto::found, service(QVariantMap { { QStringLiteral("id"), QVariant() } })), std::nullopt },
        { "our own advertisement", event(proto::found, service(txt(QByteArray("own-id")))), std::nullopt },
        { "a service lost", event(proto::lost, service(txt(QByteArray("p1")))), std::nullopt },
        { "an unknown status", event("changed", service(txt(QByteArray("p1")))), std::nullopt },
        { "not a map", QVariantMap {}, std::nullopt },
    };
    // All cases go through one browsing stream. Because the marker still arrives after each of
    // them, this also shows that no malformed event ends the stream.
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        peers.clear();
        // Any peer the case produces is reported before the marker, because events arrive in
        // order.
        platform.send(c.event);
        // A marker after each case: events arrive in order, so once it is here the case is done.
        platform.send(event(proto::found, service(txt(QByteArray("marker")))));
        ASSERT_TRUE(test::spinUntil([this] { return !peers.isEmpty() && peers.last().deviceId == "marker"; }));
        // Drops the marker, so peers holds only what the case itself produced.
        peers.removeLast();
        if (c.peer)
            EXPECT_THAT(peers, ::testing::ElementsAre(*c.peer));
        else
            EXPECT_THAT(peers, ::testing::IsEmpty());
    }
}

// Nothing is deduplicated. Two identical finds of p1 give two reports to each listener. After a
// listener cancels, only the other one keeps receiving.
TEST_F(DiscoveryTest, EveryFindIsReportedToEveryListener)
{
    start();
    QList<DiscoveredPeer> second;
    Subscription other = discovery.peers().listen([&second](const DiscoveredPeer& peer) { second.append(peer); });
    for (int i = 0; i < 2; ++i)
        platform.send(event(proto::found, service(txt(QByteArray("p1")))));
    ASSERT_TRUE(test::spinUntil([&] { return peers.size() == 2 && second.size() == 2; }));
    other.cancel();
    platform.send(event(proto::found, service(txt(QByteArray("p2")))));
    ASSERT_TRUE(test::spinUntil([&] { return peers.size() == 3; }));
    // The cancelled listener still has only the two earlier reports.
    EXPECT_EQ(second.size(), 2);
}

// The refusal reaches start's caller as a PlatformException. If registerService is refused,
// nothing was registered and stop sends nothing. If startDiscovery is refused, the registration
// made before it is still live, so stop withdraws only that.
TEST_F(DiscoveryTest, StartFailsWhenThePlatformRefuses)
{
    for (const char* method : { proto::registerService, proto::startDiscovery }) {
        SCOPED_TRACE(method);
        platform.refuse = { { key(method), QStringLiteral("refused") } };
        EXPECT_THROW(test::await(discovery.start(QStringLiteral("own-id"), QString(), 1)), PlatformException);
        platform.refuse.clear();
        platform.calls.clear();
        // Stop is called after a failed start, with the refusals lifted and the call log empty. So
        // the log afterwards holds exactly what stop sent.
        test::await(discovery.stop());
        // What was registered before the refusal is withdrawn by stop.
        if (QLatin1String(method) == QLatin1String(proto::startDiscovery))
            EXPECT_THAT(platform.methods(), ::testing::ElementsAre(key(proto::unregisterService)));
        else
            EXPECT_THAT(platform.methods(), ::testing::IsEmpty());
    }
}

// Stop ends the browsing first with handle 42 and then withdraws the registration with handle 41,
// as recorded by the fake. Both calls are refused, yet stop completes without throwing. It also
// cancels the event stream. A second stop sends no further calls.
TEST_F(DiscoveryTest, StopEndsBothOnceAndSwallowsFailures)
{
    start();
    platform.refuse = { { key(proto::stopDiscovery), QStringLiteral("gone") },
        { key(proto::unregisterService), QStringLiteral("gone") } };
    platform.calls.clear();
    test::await(discovery.stop());
    EXPECT_THAT(platform.methods(), ::testing::ElementsAre(key(proto::stopDiscovery), key(proto::unregisterService)));
    EXPECT_EQ(platform.calls.at(0).arguments.toMap().value(key(proto::handle)), qint64(42));
    EXPECT_EQ(platform.calls.at(1).arguments.toMap().value(key(proto::handle)), qint64(41));
    ASSERT_TRUE(test::spinUntil([this] { return !platform.sink.has_value(); })) << "the event stream stays open";
    test::await(discovery.stop());
    EXPECT_EQ(platform.calls.size(), 2);
}

// Only destruction runs here, with no awaited stop. The two withdrawals arrive later through the
// event loop, in no fixed order. Clearing calls after start leaves only what the destructor sent.
TEST_F(DiscoveryTest, DestroyingAStartedDiscoveryWithdrawsBoth)
{
    {
        DnsSdDiscovery other { platform::DnsSdClient(hub.module()) };
        test::await(other.start(QStringLiteral("own-id"), QString(), 4711));
        platform.calls.clear();
    }
    ASSERT_TRUE(test::spinUntil([this] { return platform.calls.size() == 2; }));
    EXPECT_THAT(
        platform.methods(), ::testing::UnorderedElementsAre(key(proto::stopDiscovery), key(proto::unregisterService)));
}

// The subscription made by start() survives the stop. A second start with new handles (43 and 44
// here) still delivers its finds to it.
TEST_F(DiscoveryTest, TheSameStreamServesAStartAfterStop)
{
    start();
    test::await(discovery.stop());
    platform.refuse.clear();
    test::await(discovery.start(QStringLiteral("own-id"), QString(), 4712));
    platform.send(event(proto::found, service(txt(QByteArray("p9")))));
    ASSERT_TRUE(test::spinUntil([this] { return peers.size() == 1; }));
    EXPECT_EQ(peers.first().deviceId, QStringLiteral("p9"));
}

// The real plug-in is put on the platform side and called directly from the module side. Each
// malformed call must be refused with badArguments: empty name, port 0 or 70000, a non-string
// type, a non-map txt, a missing handle, or a handle given as a string. Well-formed calls with
// unknown numeric handles succeed. An unknown method gives MissingPluginException.
TEST(DnsSdPluginTest, RefusesMalformedCalls)
{
    ChannelHub hub;
    plugins::DnsSdPlugin plugin(hub.platform(), nullptr);
    const MethodChannel channel(hub.module(), key(proto::channel));
    struct Case {
        const char* method;
        QVariantMap arguments;
    };
    const QVariantMap good { { key(proto::name), QStringLiteral("a") }, { key(proto::type), QStringLiteral("_x._tcp") },
        { key(proto::port), qint64(80) } };
    // Copies the valid arguments and replaces one key, so each case differs from an accepted call
    // in exactly one field.
    const auto with = [&good](const char* name, const QVariant& value) {
        QVariantMap changed = good;
        changed.insert(key(name), value);
        return changed;
    };
    for (const Case& c : { Case { proto::registerService, with(proto::name, QString()) },
             Case { proto::registerService, with(proto::port, qint64(0)) },
             Case { proto::registerService, with(proto::port, qint64(70000)) },
             Case { proto::registerService, with(proto::type, qint64(3)) },
             Case { proto::registerService, with(proto::txt, QStringLiteral("id=1")) },
             Case { proto::unregisterService, {} }, Case { proto::startDiscovery, {} },
             Case { proto::stopDiscovery, { { key(proto::handle), QStringLiteral("1") } } } }) {
        SCOPED_TRACE(c.method);
        try {
            test::await(channel.call(key(c.method), c.arguments));
            ADD_FAILURE() << "accepted";
        } catch (const PlatformException& e) {
            EXPECT_EQ(e.code(), key(protocol::badArguments));
        }
    }
    // Unknown handles are nothing to withdraw.
    for (const char* method : { proto::unregisterService, proto::stopDiscovery })
        EXPECT_NO_THROW(test::await(channel.call(key(method), QVariantMap { { key(proto::handle), qint64(99) } })));
    EXPECT_THROW(test::await(channel.call(QStringLiteral("resolve"))), MissingPluginException);
}

TEST(DnsSdPluginTest, NoDaemonIsAnError)
{
    // A system bus that is not there: the plug-in cannot reach any DNS-SD daemon.
    const QTemporaryDir folder;
    // The system bus address points at a path inside an empty temporary folder, so no bus is
    // there. It is set before the hub and the plug-in are created and before any call. A failed
    // start must still allow a stop that does not throw.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + QFile::encodeName(folder.filePath(QStringLiteral("no-bus"))));
    ChannelHub hub;
    plugins::DnsSdPlugin plugin(hub.platform(), nullptr);
    DnsSdDiscovery discovery { platform::DnsSdClient(hub.module()) };
    try {
        test::await(discovery.start(QStringLiteral("own-id"), QString(), 4711));
        ADD_FAILURE() << "started";
    } catch (const PlatformException& e) {
        EXPECT_EQ(e.code(), key(proto::unavailable));
    }
    const MethodChannel channel(hub.module(), key(proto::channel));
    try {
        test::await(
            channel.call(key(proto::startDiscovery), QVariantMap { { key(proto::type), QStringLiteral("_x._tcp") } }));
        ADD_FAILURE() << "browsing";
    } catch (const PlatformException& e) {
        EXPECT_EQ(e.code(), key(proto::unavailable));
    }
    EXPECT_NO_THROW(test::await(discovery.stop()));
    qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

} // namespace
