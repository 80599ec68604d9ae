// The framed socket, the handshake and the endpoint over real loopback connections.
#include "features/sync/application/sync_auth_exception.h"
#include "lan_device.h"
#include "support/run.h"

#include "case_names.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QtEndian>

namespace bervasto {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::spinUntil;

// `ms` on an idle machine, scaled for this one (see test::scaledMs).
std::chrono::milliseconds scaled(int ms)
{
    return std::chrono::milliseconds(test::scaledMs(ms));
}

// Short handshake waits, scaled so that a loaded machine does not run out of them.
const LinkTimings kQuick { scaled(1500), scaled(300) };

// Builds a protocol message with "type" inserted first; the members are inserted after it, so a
// member named "type" would replace it. With no members, typed("proof") is exactly
// {"type":"proof"}, which the tests compare against decoded frames.
QJsonObject typed(const char* type, std::initializer_list<std::pair<QString, QJsonValue>> members = {})
{
    QJsonObject object { { QStringLiteral("type"), QString::fromLatin1(type) } };
    for (const auto& [key, value] : members)
        object.insert(key, value);
    return object;
}

// A change set with no changes whose JSON grows by `padding` 'x' characters. The tests expect the
// parsed ChangeSet to equal the unpadded one, so padding only makes the frame larger:
// changeSet("a", 100 * 1024) adds about 100 KiB.
QJsonObject changeSet(const QString& origin, int padding = 0)
{
    return QJsonObject { { QStringLiteral("originDeviceId"), origin }, { QStringLiteral("changes"), QJsonArray {} },
        { QStringLiteral("padding"), QString(padding, u'x') } };
}

// Both ends of one loopback connection.
struct SocketPair {
    // Neither socket has a parent after connectedPair returns, so each must be handed to an owner:
    // RawPeer, FramedSocket or a unique_ptr.
    QTcpSocket* accepted = nullptr;
    QTcpSocket* dialled = nullptr;
};

// Listens on port 0 so the OS picks a free port, dials it, then spins the event loop until both
// the server has the connection queued and the dialled side is connected. Either end can become
// ready first, so both conditions are waited for.
SocketPair connectedPair()
{
    QTcpServer server;
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    auto* dialled = new QTcpSocket;
    dialled->connectToHost(QHostAddress::LocalHost, server.serverPort());
    EXPECT_TRUE(spinUntil(
        [&] { return server.hasPendingConnections() && dialled->state() == QAbstractSocket::ConnectedState; }));
    QTcpSocket* accepted = server.nextPendingConnection();
    accepted->setParent(nullptr); // the server goes, the connection stays
    return { accepted, dialled };
}

// A peer speaking frames by hand, to say what a well-behaved device would not.
class RawPeer {
public:
    // Owns `socket` through socket_. The lambdas capture `this`, so a RawPeer stays where it was
    // built; dial() keeps it behind a unique_ptr for that reason. The connections go away with the
    // socket when socket_ is destroyed.
    explicit RawPeer(QTcpSocket* socket)
        : socket_(socket)
    {
        // Each readyRead drains all the bytes that have arrived, so several frames sent in one
        // write are all decoded in one call.
        QObject::connect(socket_.get(), &QTcpSocket::readyRead, [this] { read(); });
        QObject::connect(socket_.get(), &QTcpSocket::disconnected, [this] { closed = true; });
    }
    // Waits until the connection is made, or already refused. `from` is the loopback address it
    // comes from: each stands for another host.
    static std::unique_ptr<RawPeer> dial(quint16 port, const QString& from = QStringLiteral("127.0.0.1"))
    {
        auto* socket = new QTcpSocket;
        auto peer = std::make_unique<RawPeer>(socket);
        EXPECT_TRUE(socket->bind(QHostAddress(from))) << from.toStdString();
        socket->connectToHost(QHostAddress::LocalHost, port);
        // Three outcomes end the wait, so a server that closes the connection at once, as when its
        // handshake slots are full, still returns a peer. The test can then check that peer's
        // `closed` flag or its state.
        EXPECT_TRUE(spinUntil([&] {
            return socket->state() == QAbstractSocket::ConnectedState || peer->closed
                || socket->state() == QAbstractSocket::UnconnectedState;
        }));
        return peer;
    }

    // Uses the product's own framing, so the receiver sees a well-formed frame. sendRaw skips that
    // framing to send headers and bodies that a well-behaved device would not send.
    void send(const QJsonObject& message) { socket_->write(lan::encodeFrame(message)); }
    void sendRaw(const QByteArray& bytes) { socket_->write(bytes); }
    // Uses >= so the n-th message still counts when more arrived in the same read. Returns false
    // if `ms` milliseconds pass first.
    bool waitForMessages(int count, int ms = 5000)
    {
        return spinUntil([&] { return messages.size() >= count; }, ms);
    }
    bool waitForClose(int ms = 5000)
    {
        // The state is checked as well as `closed`, because a connection that was refused never
        // emits disconnected.
        return spinUntil([&] { return closed || socket_->state() == QAbstractSocket::UnconnectedState; }, ms);
    }
    // Gives the types in arrival order, so tests can assert the exact sequence of steps the other
    // side took.
    QStringList types() const
    {
        QStringList out;
        for (const QJsonObject& m : messages)
            out << m.value(QStringLiteral("type")).toString();
        return out;
    }

    // Holds only the bodies that decoded to a JSON object; read() skips frames that do not decode,
    // without any trace.
    QList<QJsonObject> messages;
    bool closed = false;

private:
    // Appends everything available to reader_ and asks for bodies until next() yields none. The
    // limit is lan::kMaxFrameBytes, so this peer accepts the largest frames the protocol allows.
    void read()
    {
        reader_.append(socket_->readAll());
        while (auto body = reader_.next(lan::kMaxFrameBytes)) {
            if (auto object = lan::decodeFrameBody(*body))
                messages.append(*object);
        }
    }

    std::unique_ptr<QTcpSocket> socket_;
    lan::FrameReader reader_;
};

// ---- Framed socket

TEST(FramedSocket, EachHeaderMeetsTheLimitInForceWhenItIsReached)
{
    // The same two-frame stream is sent twice: once with the limit raised after the first frame,
    // and once with the socket's starting limit left in place. The tests expect the 100 KiB change
    // set to exceed that starting limit.
    for (const bool raised : { true, false }) {
        SCOPED_TRACE(raised);
        const SocketPair pair = connectedPair();
        RawPeer peer(pair.dialled);
        FramedSocketPtr framed(new FramedSocket(pair.accepted));
        // A small frame and a large one in one write, as a proof and a change set can come.
        peer.sendRaw(lan::encodeFrame(typed("proof"))
            + lan::encodeFrame(typed("changeset", { { QStringLiteral("data"), changeSet("a", 100 * 1024) } })));
        // Takes only the first frame. The second is already buffered from the same write, so its
        // header can only be judged against the limit set before it is taken.
        const std::optional<FramedSocket::Event> first = await(framed->next(scaled(2000)));
        ASSERT_TRUE(first.has_value());
        EXPECT_EQ(first->message, typed("proof"));
        if (raised)
            framed->setLimit(lan::kMaxFrameBytes);
        QList<FramedSocket::Event> events;
        // Switches from pulling single events to callback delivery; the buffered second frame is
        // delivered through this callback.
        framed->deliver([&](const FramedSocket::Event& e) { events.append(e); });
        ASSERT_TRUE(spinUntil([&] { return !events.isEmpty(); }));
        // Raised: the large set arrives already parsed into changeSet. Not raised: an "oversized
        // frame" link error is reported, and the raw peer sees the connection close.
        if (raised) {
            EXPECT_EQ(events[0].kind, FramedSocket::Event::Message);
            EXPECT_EQ(events[0].changeSet, ChangeSet::fromJson(changeSet("a")));
        } else {
            EXPECT_EQ(events[0].kind, FramedSocket::Event::Error);
            EXPECT_EQ(events[0].error, QStringLiteral("oversized frame"));
            EXPECT_TRUE(events[0].linkError);
            EXPECT_TRUE(peer.waitForClose());
        }
    }
}

TEST(FramedSocket, LargeBodiesKeepTheirPlaceAmongSmallOnes)
{
    const SocketPair pair = connectedPair();
    RawPeer peer(pair.dialled);
    FramedSocketPtr framed(new FramedSocket(pair.accepted));
    // The full protocol limit, so the 5 MiB body below is expected to pass.
    framed->setLimit(lan::kMaxFrameBytes);
    QList<FramedSocket::Event> events;
    framed->deliver([&](const FramedSocket::Event& e) { events.append(e); });
    auto set = [](const char* origin, int padding = 0) {
        return lan::encodeFrame(typed("changeset", { { QStringLiteral("data"), changeSet(origin, padding) } }));
    };
    // The large one (read on a worker as it arrives) is bigger than what may wait for its reader.
    QByteArray stream = set("1") + set("2", 5 * 1024 * 1024) + lan::encodeFrame(typed("other")) + set("3");
    // A large body that does not read is dropped in its turn too, as is any other message.
    const QByteArray bad(qsizetype(2) * 1024 * 1024, '[');
    // A hand-made 4-byte big-endian length header for `bad`, the same layout the handshake table
    // uses for its oversized frame. The 2 MiB of '[' is a body that cannot parse as JSON.
    QByteArray badHeader(4, '\0');
    qToBigEndian<quint32>(quint32(bad.size()), badHeader.data());
    stream += badHeader + bad + set("4");
    peer.sendRaw(stream);
    // Closing right after the write makes End the final event. Five events are therefore four
    // messages plus End: "other" and the unreadable body give no event, and the stream order 1, 2,
    // 3, 4 must hold.
    pair.dialled->disconnectFromHost();
    ASSERT_TRUE(spinUntil([&] { return events.size() == 5; }));
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(events[i].kind, FramedSocket::Event::Message);
        EXPECT_EQ(events[i].changeSet.originDeviceId, QString::number(i + 1));
    }
    EXPECT_EQ(events[4].kind, FramedSocket::Event::End);
}

TEST(FramedSocket, CloseGivesUpFlushingAPeerThatReadsNothing)
{
    const SocketPair pair = connectedPair();
    std::unique_ptr<QTcpSocket> deaf(pair.dialled);
    // With a one-byte read buffer, the deaf end takes almost nothing from the kernel, so the 24
    // MiB write can never drain.
    deaf->setReadBufferSize(1);
    FramedSocketPtr framed(new FramedSocket(pair.accepted));
    framed->send(changeSet("a", 24 * 1024 * 1024));
    QElapsedTimer timer;
    timer.start();
    // close(300ms) has to stop waiting for the flush after about that long. The floor of 250 ms
    // shows it did wait; the scaled ceiling shows it did not wait for the data to drain.
    await(framed->close(300ms));
    EXPECT_GE(timer.elapsed(), 250);
    EXPECT_LT(timer.elapsed(), test::scaledMs(1500));
    EXPECT_TRUE(framed->isClosed());
}

// ---- Handshake

struct Side {
    QString id;
    QString name;
    std::optional<QString> secret; // for every peer
    bool fromCode = false;
    LinkRole role = LinkRole::Dialler;
    // Counts calls to the secret lookup; a case expects 0 when the listener refuses before looking
    // anything up.
    int resolved = 0;
    // Counts calls to the rejection callback inside PeerSecret; the tests expect exactly one when
    // the peer's proof is bad.
    int rejected = 0;

    // The lambdas capture `this`, so a Side has to outlive the handshake that uses its params. The
    // lookup ignores the peer id it is given and answers the same secret, or none, for any id.
    HandshakeParams params()
    {
        return { id, name,
            [this](QString) -> QCoro::Task<std::optional<PeerSecret>> {
                ++resolved;
                if (!secret)
                    co_return std::nullopt;
                co_return PeerSecret { *secret, fromCode, [this] { ++rejected; } };
            },
            role, kQuick };
    }
};

struct Result {
    std::shared_ptr<LanPeerLink> link;
    QString failure;
};

// Catches only SyncAuthException, turning its message into `failure`. A successful handshake
// leaves `failure` empty and sets `link`; any other exception reaches whoever awaits the task.
QCoro::Task<void> runSide(FramedSocketPtr socket, HandshakeParams params, Result* out)
{
    try {
        out->link = co_await lan::authenticate(std::move(socket), std::move(params));
    } catch (const SyncAuthException& e) {
        out->failure = e.message();
    }
}

// a runs on the dialled end and b on the accepted end. a's task is awaited only after b's, so both
// handshakes progress in the same event loop instead of one waiting on the other.
std::pair<Result, Result> handshake(Side& a, Side& b)
{
    const SocketPair pair = connectedPair();
    Result ra;
    Result rb;
    auto ta = runSide(FramedSocketPtr(new FramedSocket(pair.dialled)), a.params(), &ra);
    await(runSide(FramedSocketPtr(new FramedSocket(pair.accepted)), b.params(), &rb));
    await(std::move(ta));
    return { ra, rb };
}

// Two distinct shared secrets; the tests rely only on their being different.
const QString kS1 = QStringLiteral("KLD+I3Cp95X+3og13tQ4If666Te5ouDtWS6cVLOcctY=");
const QString kS2 = QStringLiteral("zYxTmaVY3Jz6X4IpHC/Qx9/GKLh97THpFycYlPaT9sc=");

struct HandshakeCase {
    const char* label;
    Side a;
    Side b;
    const char* failureA; // "" for a link
    const char* failureB;
    // How many times b looked up a secret. It is 0 where b refuses the hello before any lookup, as
    // with an echoed id or an empty id.
    int resolvedB;
};

class Handshakes : public ::testing::TestWithParam<HandshakeCase> { };

TEST_P(Handshakes, BothSidesEndAsTheProtocolSays)
{
    Side a = GetParam().a;
    Side b = GetParam().b;
    // In every case b listens and a dials, which is Side's default role.
    b.role = LinkRole::Listener;
    const auto [ra, rb] = handshake(a, b);
    EXPECT_EQ(ra.failure, QString::fromLatin1(GetParam().failureA));
    EXPECT_EQ(rb.failure, QString::fromLatin1(GetParam().failureB));
    EXPECT_EQ(b.resolved, GetParam().resolvedB);
    if (ra.link) {
        EXPECT_EQ(ra.link->deviceId(), b.id);
        EXPECT_EQ(ra.link->name(), b.name);
        // The dialler's link carries the secret the dialler itself resolved.
        EXPECT_EQ(ra.link->secret().secret, a.secret);
    }
    if (rb.link) {
        EXPECT_EQ(rb.link->deviceId(), a.id);
        EXPECT_EQ(rb.link->name(), a.name);
    }
    // A rejection callback is expected only where the listener judged a proof bad.
    if (GetParam().failureB == std::string("bad proof")) {
        EXPECT_EQ(b.rejected, 1);
    }
}

// Both sides start with kS1 and fromCode false. with() changes a copy, so each case derives its
// variant without touching kA or kB.
const Side kA { QStringLiteral("id-a"), QStringLiteral("أ"), kS1 };
const Side kB { QStringLiteral("id-b"), QStringLiteral("ب"), kS1 };
Side with(Side side, const std::function<void(Side&)>& change)
{
    change(side);
    return side;
}

// Reading the table: when a claims b's own id, both sides fail with "peer not paired" and b never
// looks up a secret. With an empty id, b refuses before any lookup and a sees only "peer rejected
// us".
INSTANTIATE_TEST_SUITE_P(Cases, Handshakes,
    ::testing::Values(HandshakeCase { "same secret", kA, kB, "", "", 1 },
        HandshakeCase { "same secret from a code on offer", with(kA, [](Side& s) { s.fromCode = true; }),
            with(kB, [](Side& s) { s.fromCode = true; }), "", "", 1 },
        // The listener refuses before it proves itself: the dialler hears only the refusal.
        HandshakeCase {
            "different secrets", kA, with(kB, [](Side& s) { s.secret = kS2; }), "peer rejected us", "bad proof", 1 },
        HandshakeCase { "different secrets, the listener's from a code on offer", kA,
            with(kB,
                [](Side& s) {
                    s.secret = kS2;
                    s.fromCode = true;
                }),
            "peer rejected us", "bad proof", 1 },
        HandshakeCase { "listener has no secret", kA, with(kB, [](Side& s) { s.secret.reset(); }), "peer rejected us",
            "peer not paired", 1 },
        HandshakeCase { "our own id echoed", with(kA, [](Side& s) { s.id = QStringLiteral("id-b"); }), kB,
            "peer not paired", "peer not paired", 0 },
        HandshakeCase {
            "empty id", with(kA, [](Side& s) { s.id.clear(); }), kB, "peer rejected us", "peer not paired", 0 }),
    test::ByLabel {});

// Our listener against a peer written by hand.
struct HandRig {
    // Members are declared in the order the constructor needs them: pair before peer, which wraps
    // pair.dialled, and listener and result before the task that points at both. The listener's
    // task starts here, before the test sends anything, so the listener can speak first.
    explicit HandRig(bool fromCode = false)
        : pair(connectedPair())
        , peer(pair.dialled)
    {
        listener.role = LinkRole::Listener;
        listener.fromCode = fromCode;
        task.emplace(runSide(FramedSocketPtr(new FramedSocket(pair.accepted)), listener.params(), &result));
    }
    // After this returns, `result` holds either the link or the failure text.
    void finish() { await(std::move(*task)); }

    SocketPair pair;
    RawPeer peer;
    Side listener = kB;
    Result result;
    // Optional, so the task can be created in the constructor body once listener has its role and
    // fromCode.
    std::optional<QCoro::Task<void>> task;
};

struct HandPeerCase {
    const char* label;
    std::function<void(RawPeer&)> speak;
    const char* failure;
};

class AgainstHandPeer : public ::testing::TestWithParam<HandPeerCase> { };

TEST_P(AgainstHandPeer, ListenerFailsWithTheRightText)
{
    HandRig rig;
    // The listener speaks first; waiting for its hello keeps the scripted peer in step with it.
    ASSERT_TRUE(rig.peer.waitForMessages(1));
    GetParam().speak(rig.peer);
    rig.finish();
    const QString expected = QString::fromLatin1(GetParam().failure);
    // Only a prefix is compared, because some failures, such as "handshake failed: ", carry
    // further text after it.
    EXPECT_EQ(rig.result.failure.left(expected.size()), expected);
    EXPECT_TRUE(rig.peer.waitForClose());
}

const QString kHandNonce = QStringLiteral("AAECAwQFBgcICQoLDA0ODw==");

// Sends the peer's hello as id-a and waits for the listener's hello and auth; goodProof reads the
// listener's nonce from the second of these. It then sends the peer's auth with the fixed
// kHandNonce.
void helloAndAuth(RawPeer& peer)
{
    peer.send(typed("hello", { { QStringLiteral("deviceId"), QStringLiteral("id-a") } }));
    ASSERT_TRUE(peer.waitForMessages(2));
    peer.send(typed("auth", { { QStringLiteral("nonce"), kHandNonce } }));
}

QString goodProof(RawPeer& peer)
{
    // The proof a device holding kS1 sends as id-a, computed from the peer's nonce and then the
    // listener's nonce. The listener's own proof is checked later with id-b and the same two
    // nonces in the same order.
    return lan::proofFor(kS1, QStringLiteral("id-a"), kHandNonce, peer.messages[1].value("nonce").toString());
}

// Says hello and auth, then sends the proof `make` gives.
auto proving(QString (*make)(RawPeer&))
{
    // `make` is a plain function pointer, so only captureless lambdas can be passed.
    return [make](RawPeer& p) {
        helloAndAuth(p);
        p.send(typed("proof", { { QStringLiteral("proof"), make(p) } }));
    };
}

INSTANTIATE_TEST_SUITE_P(Cases, AgainstHandPeer,
    ::testing::Values(HandPeerCase { "silence", [](RawPeer&) {}, "handshake failed: " },
        HandPeerCase { "not a hello", [](RawPeer& p) { p.send(typed("auth")); }, "expected hello" },
        HandPeerCase { "id of the wrong type",
            [](RawPeer& p) {
                // A number where a string id is expected fails with the generic prefix, like
                // silence does, rather than with a step name.
                p.send(typed("hello", { { QStringLiteral("deviceId"), 5 } }));
            },
            "handshake failed: " },
        HandPeerCase { "proof instead of auth",
            [](RawPeer& p) {
                p.send(typed("hello", { { QStringLiteral("deviceId"), QStringLiteral("id-a") } }));
                // The proof follows the hello without waiting for the listener's auth, so it
                // arrives where an auth is expected.
                p.send(typed("proof"));
            },
            "expected auth" },
        HandPeerCase { "auth again instead of proof",
            [](RawPeer& p) {
                helloAndAuth(p);
                p.send(typed("auth"));
            },
            "expected proof" },
        HandPeerCase { "last character of the proof changed", proving([](RawPeer& p) {
                          QString proof = goodProof(p);
                          // The character before the last becomes 'B' if it was 'A', and 'A'
                          // otherwise, so the result always differs from the good proof.
                          proof[proof.size() - 2] = proof[proof.size() - 2] == u'A' ? u'B' : u'A';
                          return proof;
                      }),
            "bad proof" },
        HandPeerCase { "empty proof", proving([](RawPeer&) { return QString(); }), "bad proof" },
        HandPeerCase { "peer rejects us",
            [](RawPeer& p) {
                helloAndAuth(p);
                p.send(typed("authFail"));
            },
            "peer rejected us" },
        HandPeerCase { "oversized before authentication",
            [](RawPeer& p) { p.sendRaw(QByteArray::fromHex("00010001") + QByteArray(65537, ' ')); },
            "oversized frame" }),
    test::ByLabel {});

TEST(Handshake, ListenerProvesItselfOnlyAfterThePeerDidWithAStoredSecretOrACodeOnOffer)
{
    // Every combination of a stored secret or a code on offer with an honest or a guessed proof.
    for (const auto& [fromCode, honest] : { std::pair { false, false }, std::pair { false, true },
             std::pair { true, false }, std::pair { true, true } }) {
        SCOPED_TRACE(testing::Message() << "code on offer " << fromCode << ", honest " << honest);
        {
            // Nothing more comes while our proof is not in. Another auth instead of the proof
            // ends the handshake, and the listener closes only after what it sent has gone out:
            // once the connection is closed, everything it sent before our proof is here.
            HandRig probe(fromCode);
            helloAndAuth(probe.peer);
            probe.peer.send(typed("auth"));
            probe.finish();
            // The second auth arrives where a proof is expected, so the handshake ends at that
            // step.
            EXPECT_EQ(probe.result.failure, QStringLiteral("expected proof"));
            ASSERT_TRUE(spinUntil([&] { return probe.peer.closed; }));
            EXPECT_EQ(probe.peer.types(), (QStringList { "hello", "auth" }));
        }
        HandRig rig(fromCode);
        RawPeer& peer = rig.peer;
        helloAndAuth(peer);
        // "guess" stands for any proof the listener cannot verify.
        const QString proof = honest ? goodProof(peer) : QStringLiteral("guess");
        peer.send(typed("proof", { { QStringLiteral("proof"), proof } }));
        rig.finish();
        // The third message is the listener's answer to the peer's proof.
        ASSERT_TRUE(peer.waitForMessages(3));
        if (honest) {
            EXPECT_EQ(peer.types(), (QStringList { "hello", "auth", "proof" }));
            // The listener proves itself with its own id, id-b, using the same nonce order as the
            // peer's proof.
            EXPECT_EQ(peer.messages[2].value("proof").toString(),
                lan::proofFor(kS1, QStringLiteral("id-b"), kHandNonce, peer.messages[1].value("nonce").toString()));
            ASSERT_TRUE(rig.result.link);
        } else {
            EXPECT_EQ(peer.types(), (QStringList { "hello", "auth", "authFail" }));
            EXPECT_EQ(rig.result.failure, QStringLiteral("bad proof"));
            // Exactly one rejection per bad proof, whether the secret was stored or offered by a
            // code.
            EXPECT_EQ(rig.listener.rejected, 1);
        }
    }
}

TEST(PeerLink, ChangeSetInTheSameReadAsTheProofAndOtherMessagesIgnored)
{
    HandRig rig;
    RawPeer& peer = rig.peer;
    helloAndAuth(peer);
    const QJsonObject big = changeSet("id-a", 200 * 1024);
    // All six frames come in one write right after the proof. The tests expect the two well-formed
    // sets through; the set whose data is an array, the authFail and the set without data are
    // dropped.
    peer.sendRaw(lan::encodeFrame(typed("proof", { { QStringLiteral("proof"), goodProof(peer) } }))
        + lan::encodeFrame(typed("changeset", { { QStringLiteral("data"), big } }))
        + lan::encodeFrame(typed("changeset", { { QStringLiteral("data"), QJsonArray { 1 } } }))
        + lan::encodeFrame(typed("authFail")) + lan::encodeFrame(typed("changeset"))
        + lan::encodeFrame(typed("changeset", { { QStringLiteral("data"), changeSet("second") } })));
    rig.finish();
    ASSERT_TRUE(rig.result.link) << rig.result.failure.toStdString();
    // Listening late loses nothing.
    test::settle(100);
    QList<ChangeSet> received;
    bool done = false;
    // The first callback receives change sets and the third reports the link's end; sets that
    // arrived before listen() was called are still delivered.
    Subscription sub
        = rig.result.link->listen([&](const ChangeSet& s) { received.append(s); }, {}, [&] { done = true; });
    ASSERT_TRUE(spinUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received[0], ChangeSet::fromJson(big));
    EXPECT_EQ(received[1], ChangeSet::fromJson(changeSet("second")));
    // An authFail after authentication does not end the link.
    EXPECT_FALSE(done);

    await(rig.result.link->send(changeSet("id-b")));
    ASSERT_TRUE(peer.waitForMessages(4));
    // The link wraps what it sends as a changeset message, with the JSON under "data".
    EXPECT_EQ(peer.messages[3], typed("changeset", { { QStringLiteral("data"), changeSet("id-b") } }));

    // The peer closing its side is what ends the link.
    rig.pair.dialled->disconnectFromHost();
    EXPECT_TRUE(spinUntil([&] { return done; }));
}

// A full export of `rows` document rows of `bytes` random bytes each.
ChangeSet exportOf(const QString& origin, int rows, qsizetype bytes, quint32 seed)
{
    // The same origin, rows, bytes and seed always give an equal set, which lets the tests compare
    // what was sent with what A received.
    ChangeSet set { origin, {} };
    QRandomGenerator random(seed);
    for (int i = 0; i < rows; ++i) {
        QByteArray data(bytes, Qt::Uninitialized);
        // fillRange fills data.size() / 4 words, so `bytes` should be a multiple of four for every
        // byte to be random; all sizes used here are.
        random.fillRange(reinterpret_cast<quint32*>(data.data()), data.size() / 4);
        RowChange change;
        change.table = QStringLiteral("documents");
        change.id = QStringLiteral("d%1").arg(i);
        // For example, row 0 of origin "id-b" gets the HLC "100:0:id-b".
        change.hlc = QStringLiteral("%1:0:%2").arg(100 + i).arg(origin);
        change.values = { { QStringLiteral("id"), SqlValue(change.id) },
            { QStringLiteral("updated_at"), SqlValue(change.hlc) }, { QStringLiteral("bytes"), SqlValue(data) },
            { QStringLiteral("file_name"), SqlValue(QStringLiteral("عقد %1.pdf").arg(i)) } };
        set.changes.append(change);
    }
    return set;
}

// Two devices paired and linked; A keeps what it receives.
class LinkedPair : public ::testing::Test {
protected:
    void SetUp() override
    {
        await(a.start());
        await(b.start());
        // B pairs by entering A's code and dials A; SetUp then waits until A has registered the
        // accepted link.
        dialled = await(b.pairByEntering(a.showCode(), a.address()));
        ASSERT_TRUE(dialled);
        ASSERT_TRUE(spinUntil([&] { return a.links.size() == 1; }));
    }

    // Waits at A for the sets sent, then for one more sent behind them: the link keeps their
    // order, so a set that was still to come would have come before that last one.
    void expectReceived(const QList<ChangeSet>& expected)
    {
        // A small marker set with its own origin and seed, so it cannot equal any set under test.
        const ChangeSet last = exportOf(QStringLiteral("last"), 1, 16, 99);
        await(dialled->send(last.toJson()));
        ASSERT_TRUE(spinUntil(
            [&] {
                const QList<QJsonObject>& received = a.links[0]->received;
                return !received.isEmpty() && ChangeSet::fromJson(received.last()) == last;
            },
            60000));
        QList<ChangeSet> sets;
        for (const QJsonObject& set : a.links[0]->received)
            sets.append(ChangeSet::fromJson(set));
        // Removes the marker, leaving only the sets under test.
        sets.removeLast();
        EXPECT_EQ(sets, expected);
    }

    test::LanDevice a { QStringLiteral("id-a"), QStringLiteral("a"), kQuick };
    test::LanDevice b { QStringLiteral("id-b"), QStringLiteral("b"), kQuick };
    std::shared_ptr<PeerLink> dialled;
};

TEST_F(LinkedPair, LargeExportsArriveWholeAndInOrderAmongOtherMessages)
{
    // About 11 MB of text: more than twice what may wait for the receiving reader.
    const ChangeSet big = exportOf(QStringLiteral("id-b"), 3, qsizetype(1024) * 1024, 1);
    const ChangeSet small = exportOf(QStringLiteral("id-b"), 1, 16, 2);
    await(dialled->sendExport(big));
    // The small set is sent after the export, so it has to arrive after it.
    await(dialled->send(small.toJson()));
    expectReceived({ big, small });
}

TEST_F(LinkedPair, AnExportWaitingBehindAnotherIsReplacedByANewerOne)
{
    const ChangeSet first = exportOf(QStringLiteral("first"), 2, qsizetype(1024) * 1024, 3);
    // The first is under way when the other two are handed over: only the newest of them follows.
    await(dialled->sendExport(first));
    // This set is replaced before it starts, so it never reaches A.
    await(dialled->sendExport(exportOf(QStringLiteral("second"), 1, 64, 4)));
    const ChangeSet third = exportOf(QStringLiteral("third"), 1, 64, 5);
    await(dialled->sendExport(third));
    // Only the export already under way and the newest one waiting arrive.
    expectReceived({ first, third });
}

TEST_F(LinkedPair, ClosingDuringALargeExportEndsBothSides)
{
    await(dialled->sendExport(exportOf(QStringLiteral("id-b"), 3, qsizetype(2) * 1024 * 1024, 6)));
    // A short pause so that the export is under way when the close comes.
    test::settle(50);
    await(dialled->close());
    // The receiver drops the set cut short, and its link ends.
    EXPECT_TRUE(spinUntil([&] { return a.links[0]->ended; }, 10000));
    EXPECT_TRUE(a.links[0]->received.isEmpty());
}

// ---- Endpoint

TEST(LanSyncEndpoint, TwoDevicesPairByCodeExchangeAChangeSetAndLaterReconnect)
{
    test::LanDevice a(QStringLiteral("id-a"), QStringLiteral("المكتب"), kQuick);
    test::LanDevice b(QStringLiteral("id-b"), QStringLiteral("الاستقبال"), kQuick);
    await(a.start());
    await(b.start());

    const QString code = a.showCode();
    std::shared_ptr<PeerLink> dialled = await(b.pairByEntering(code, a.address()));
    ASSERT_TRUE(dialled);
    EXPECT_EQ(dialled->deviceId(), a.id);
    EXPECT_EQ(dialled->name(), a.name);
    ASSERT_TRUE(spinUntil([&] { return a.links.size() == 1; }));
    EXPECT_FALSE(a.pending->code().has_value()); // one code pairs one device

    await(dialled->send(changeSet(b.id)));
    ASSERT_TRUE(spinUntil([&] { return a.links[0]->received.size() == 1; }));
    EXPECT_EQ(a.links[0]->received[0], ChangeSet::fromJson(changeSet(b.id)).toJson());
    await(a.links[0]->link->send(changeSet(a.id)));
    ASSERT_TRUE(spinUntil([&] { return b.links[0]->received.size() == 1; }));

    // The secret is derived from the code and both ids, with the code's owner first; both stores
    // are expected to hold this same value.
    const QString secret = PairingService().deriveSharedSecret(code, a.id, b.id);
    EXPECT_EQ(await(a.paired->all()), (QList<PairedDevice> { { b.id, b.name, secret } }));
    EXPECT_EQ(await(b.paired->all()), (QList<PairedDevice> { { a.id, a.name, secret } }));

    // Paired: either side dials the other without a code.
    std::shared_ptr<PeerLink> again = await(a.dial(b.address()));
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->secret().fromPendingCode);
    // B counts the link it accepted from A.
    EXPECT_TRUE(spinUntil([&] { return b.accepted == 1; }));

    await(dialled->close());
    EXPECT_TRUE(spinUntil([&] { return a.links[0]->ended; }));
}

TEST(LanSyncEndpoint, WrongCodeOrNoSecretGivesNoLinkAndStoresNothing)
{
    test::LanDevice a(QStringLiteral("id-a"), {}, kQuick);
    test::LanDevice b(QStringLiteral("id-b"), {}, kQuick);
    await(a.start());
    await(b.start());
    const QString code = a.showCode();
    // Picks a code that always differs from the real one.
    const QString wrong = code == QStringLiteral("000000") ? QStringLiteral("000001") : QStringLiteral("000000");
    EXPECT_FALSE(await(b.pairByEntering(wrong, a.address())));
    EXPECT_FALSE(await(b.dial(a.address()))); // a answers with authFail
    // A's handshakes are over: a link either of them had made is in a.accepted by then.
    ASSERT_TRUE(spinUntil([&] { return a.endpoint->server().handshakesRunning() == 0; }));
    EXPECT_EQ(a.accepted, 0);
    EXPECT_TRUE(a.keyStore->values.isEmpty());
    EXPECT_TRUE(b.keyStore->values.isEmpty());
    EXPECT_EQ(a.pending->code(), code); // two wrong proofs: still on offer
}

TEST(LanSyncEndpoint, DialAddressesSplitAtTheLastColon)
{
    EXPECT_EQ(
        splitAddress(QStringLiteral("192.168.1.5:4242")), (std::pair { QStringLiteral("192.168.1.5"), quint16(4242) }));
    // Splitting at the last colon keeps the IPv6 host whole: "fe80::1:4242" gives the host
    // "fe80::1" and the port 4242.
    EXPECT_EQ(splitAddress(QStringLiteral("fe80::1:4242")), (std::pair { QStringLiteral("fe80::1"), quint16(4242) }));
    EXPECT_EQ(
        splitAddress(QStringLiteral("office.local:1")), (std::pair { QStringLiteral("office.local"), quint16(1) }));
    // Each is refused: no colon, an empty host, an empty port, a non-number, a negative port, a
    // port above 65535 and a fractional port.
    for (const char* bad : { "192.168.1.5", ":4242", "host:", "host:port", "host:-1", "host:70000", "host:1.5" })
        EXPECT_FALSE(splitAddress(QString::fromLatin1(bad)).has_value()) << bad;

    test::LanDevice a(QStringLiteral("id-a"), {}, kQuick);
    await(a.start());
    // Unusable addresses fail before any connection, so A accepts nothing.
    for (const char* bad : { "127.0.0.1", "127.0.0.1:x" })
        EXPECT_FALSE(await(a.dial(QString::fromLatin1(bad))));
    EXPECT_EQ(a.accepted, 0);
}

TEST(LanSyncEndpoint, DevicesDiallingEachOtherAtOnceEachEndWithTwoLinks)
{
    test::LanDevice a(QStringLiteral("id-a"), {}, kQuick);
    test::LanDevice b(QStringLiteral("id-b"), {}, kQuick);
    await(a.start());
    await(b.start());
    // The secret is stored in advance from a fixed code, so the devices are paired without a
    // pairing step.
    const QString secret = PairingService().deriveSharedSecret(QStringLiteral("123456"), a.id, b.id);
    await(a.paired->upsert({ b.id, {}, secret }));
    await(b.paired->upsert({ a.id, {}, secret }));
    // Both dials are started before either is awaited, so the two handshakes overlap.
    auto fromA = a.dial(b.address());
    auto fromB = b.dial(a.address());
    EXPECT_TRUE(await(std::move(fromA)));
    EXPECT_TRUE(await(std::move(fromB)));
    EXPECT_TRUE(spinUntil([&] { return a.links.size() == 2 && b.links.size() == 2; }));
    // Each device accepted one link and dialled one, giving two links on each side.
    EXPECT_EQ(a.accepted, 1);
    EXPECT_EQ(b.accepted, 1);
}

QString loopbackHost(int n)
{
    // Tests call this with n from 2 upward, so every fake host differs from 127.0.0.1.
    return QStringLiteral("127.0.0.%1").arg(n);
}

TEST(LanSyncServer, AtMostEightHandshakesAtOnceTheRestClosedAtOnce)
{
    test::LanDevice a(QStringLiteral("id-a"), {}, kQuick);
    await(a.start());
    // Eight hosts, one silent connection each.
    std::vector<std::unique_ptr<RawPeer>> silent;
    silent.reserve(LanSyncServer::kMaxHandshakes);
    for (int i = 0; i < LanSyncServer::kMaxHandshakes; ++i)
        silent.push_back(RawPeer::dial(a.endpoint->port(), loopbackHost(2 + i)));
    // Every slot is now held by a silent connection.
    ASSERT_TRUE(spinUntil([&] { return a.endpoint->server().handshakesRunning() == LanSyncServer::kMaxHandshakes; }));
    QElapsedTimer timer;
    timer.start();
    // The ninth host, one past the slots.
    auto extra = RawPeer::dial(a.endpoint->port(), loopbackHost(2 + LanSyncServer::kMaxHandshakes));
    EXPECT_TRUE(extra->waitForClose(500));
    // At once, not by the handshake's wait, which is longer.
    EXPECT_LT(timer.elapsed(), test::scaledMs(500));
    // The refused connection is closed without even a hello.
    EXPECT_TRUE(extra->messages.isEmpty());
    EXPECT_EQ(a.endpoint->server().handshakesRunning(), LanSyncServer::kMaxHandshakes);

    // The silent ones fail in time, and the slots are free again.
    for (auto& peer : silent)
        EXPECT_TRUE(peer->waitForClose(3000));
    EXPECT_TRUE(spinUntil([&] { return a.endpoint->server().handshakesRunning() == 0; }));
    test::LanDevice b(QStringLiteral("id-b"), {}, kQuick);
    await(b.start());
    // With the slots free again, pairing works as usual.
    EXPECT_TRUE(await(b.pairByEntering(a.showCode(), a.address())));
}

TEST(LanSyncServer, SilentConnectionsFromOneHostTakeTwoSlotsAndOtherDevicesStillPair)
{
    // The full wait: the silent ones must still hold their slots while the others come in.
    test::LanDevice a(QStringLiteral("id-a"));
    await(a.start());
    const QString flooder = loopbackHost(2);
    std::vector<std::unique_ptr<RawPeer>> silent;
    silent.reserve(LanSyncServer::kMaxHandshakes);
    // All of these come from the same host.
    for (int i = 0; i < LanSyncServer::kMaxHandshakes; ++i)
        silent.push_back(RawPeer::dial(a.endpoint->port(), flooder));
    // Two are in their handshake; the others are closed without a word.
    for (int i = LanSyncServer::kMaxHandshakesPerAddress; i < LanSyncServer::kMaxHandshakes; ++i) {
        EXPECT_TRUE(silent[i]->waitForClose(3000)) << i;
        EXPECT_TRUE(silent[i]->messages.isEmpty()) << i;
    }
    // The two in their handshake each received the listener's hello.
    ASSERT_TRUE(spinUntil([&] { return silent[0]->messages.size() == 1 && silent[1]->messages.size() == 1; }));
    EXPECT_EQ(
        a.endpoint->server().handshakesRunningFrom(QHostAddress(flooder)), LanSyncServer::kMaxHandshakesPerAddress);
    EXPECT_EQ(a.endpoint->server().handshakesRunning(), LanSyncServer::kMaxHandshakesPerAddress);

    // Another host pairs, and a third one is heard, while the two still wait.
    test::LanDevice b(QStringLiteral("id-b"));
    await(b.start());
    // Pairing from another host still works while the flooder holds its two slots.
    EXPECT_TRUE(await(b.pairByEntering(a.showCode(), a.address())));
    auto other = RawPeer::dial(a.endpoint->port(), loopbackHost(3));
    EXPECT_TRUE(other->waitForMessages(1));
    EXPECT_EQ(other->types(), QStringList { "hello" });
    EXPECT_FALSE(silent[0]->closed || silent[1]->closed);

    // A slot given back is free for the same host again.
    silent[0].reset();
    // Dropping one connection frees its slot without the handshake timing out.
    ASSERT_TRUE(spinUntil([&] { return a.endpoint->server().handshakesRunningFrom(QHostAddress(flooder)) == 1; }));
    auto again = RawPeer::dial(a.endpoint->port(), flooder);
    EXPECT_TRUE(again->waitForMessages(1));
    // The flooder is back at its per-host maximum of two.
    EXPECT_EQ(a.endpoint->server().handshakesRunningFrom(QHostAddress(flooder)), 2);

    silent.clear();
    other.reset();
    again.reset();
    EXPECT_TRUE(spinUntil([&] { return a.endpoint->server().handshakesRunning() == 0; }));
}

TEST(LanSyncServer, LinkAcceptedWhileNobodyListensIsClosed)
{
    test::LanDevice b(QStringLiteral("id-b"), {}, kQuick);
    await(b.start());
    // A server bound alone, with no endpoint taking the links it accepts. Its lookup gives kS1 for
    // any peer.
    auto bare = await(LanSyncServer::bind({ QStringLiteral("id-a"), {},
        [](QString) -> QCoro::Task<std::optional<PeerSecret>> {
            co_return PeerSecret { kS1, false, {} };
        },
        kQuick }));
    // B knows id-a with the same kS1, so the handshake succeeds.
    await(b.paired->upsert({ QStringLiteral("id-a"), {}, kS1 }));
    std::shared_ptr<PeerLink> link = await(b.dial(QStringLiteral("127.0.0.1:%1").arg(bare->port())));
    ASSERT_TRUE(link);
    // The link B dialled ends, because nothing on the bare server takes the accepted link.
    EXPECT_TRUE(spinUntil([&] { return b.links[0]->ended; }));
    await(bare->close());
}

} // namespace
} // namespace bervasto
