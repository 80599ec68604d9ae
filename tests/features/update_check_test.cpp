// The update check against a real HTTPS server on 127.0.0.1 whose self-signed certificate, made
// by the test, only the test's own configuration trusts.

#include "core/di/container.h"
#include "core/providers/core_providers.h"
#include "features/updates/application/update_providers.h"
#include "features/updates/application/update_service.h"
#include "support/run.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace bervasto {

void PrintTo(const AppRelease& r, std::ostream* os)
{
    *os << "AppRelease(" << r.version.toStdString() << ", " << r.build << ", "
        << r.notes.value_or(QStringLiteral("-")).toStdString() << ", "
        << r.windows.value_or(QStringLiteral("-")).toStdString() << ")";
}

namespace {

using namespace std::chrono_literals;

struct Identity {
    QSslCertificate certificate;
    QSslKey key;
};

// A key and a certificate for 127.0.0.1, made with the openssl tool.
Identity makeIdentity()
{
    QTemporaryDir dir;
    const QString key = dir.filePath(QStringLiteral("key.pem"));
    const QString cert = dir.filePath(QStringLiteral("cert.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
        { QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
            QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
            QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert, QStringLiteral("-days"), QStringLiteral("2"),
            QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
            QStringLiteral("subjectAltName=IP:127.0.0.1") });
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        throw std::runtime_error(
            "openssl could not make a certificate: " + openssl.readAllStandardError().toStdString());
    QFile keyFile(key);
    QFile certFile(cert);
    if (!keyFile.open(QIODevice::ReadOnly) || !certFile.open(QIODevice::ReadOnly))
        throw std::runtime_error("the certificate files are missing");
    return { QSslCertificate(certFile.readAll(), QSsl::Pem), QSslKey(keyFile.readAll(), QSsl::Ec, QSsl::Pem) };
}

// One TLS connection per request; `answer` gets the socket once the request's head has arrived.
class FeedServer : public QTcpServer {
public:
    explicit FeedServer(const Identity& identity)
        : identity_(identity)
    {
        if (!listen(QHostAddress::LocalHost, 0))
            throw std::runtime_error("the feed server could not listen");
    }

    std::function<void(QSslSocket*)> answer;
    int connections = 0;
    int requests = 0;
    QByteArray lastRequest;

    QString address(const char* scheme = "https") const
    {
        return QStringLiteral("%1://127.0.0.1:%2/updates/latest").arg(QLatin1String(scheme)).arg(serverPort());
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        ++connections;
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setLocalCertificate(identity_.certificate);
        socket->setPrivateKey(identity_.key);
        auto head = std::make_shared<QByteArray>();
        connect(socket, &QSslSocket::readyRead, socket, [this, socket, head] {
            head->append(socket->readAll());
            if (!head->contains("\r\n\r\n") || head->isEmpty())
                return;
            ++requests;
            lastRequest = *head;
            head->clear();
            head->append('\0'); // answered once
            if (answer)
                answer(socket);
        });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        socket->startServerEncryption();
    }

private:
    Identity identity_;
};

QByteArray response(int status, const QByteArray& body, const QByteArray& extraHeaders = {}, bool withLength = true)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\n";
    if (withLength)
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return out + extraHeaders + "Connection: close\r\n\r\n" + body;
}

void send(QSslSocket* socket, const QByteArray& bytes)
{
    socket->write(bytes);
    socket->disconnectFromHost();
}

class UpdateCheckTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { identity = new Identity(makeIdentity()); }
    static void TearDownTestSuite()
    {
        delete identity;
        identity = nullptr;
    }
    // A request's manager ends later (deleteLater), and with it the thread that spoke TLS: end them
    // here, before the next test or the process's exit, not beside it.
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    QSslConfiguration trusting() const
    {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setCaCertificates({ identity->certificate });
        return config;
    }
    UpdateService service(std::chrono::milliseconds deadline = UpdateService::kDeadline) const
    {
        return UpdateService(server.address(), deadline, UpdateService::kMaxBody, trusting());
    }
    void answerWith(int status, const QByteArray& body)
    {
        server.answer = [status, body](QSslSocket* s) { send(s, response(status, body)); };
    }
    std::optional<AppRelease> fetch(const UpdateService& s) const { return test::await(s.fetchLatest()); }

    static inline Identity* identity = nullptr;
    FeedServer server { *identity };
};

TEST_F(UpdateCheckTest, BodiesOfTheFeed)
{
    const QString win = QStringLiteral("https://downloads.example/app.exe");
    struct Case {
        const char* body;
        std::optional<AppRelease> release;
    };
    const Case cases[] = {
        { R"({"version":"1.4.0","build":7,"notes":"n","android":"a","windows":"https://downloads.example/app.exe"})",
            AppRelease { QStringLiteral("1.4.0"), 7, QStringLiteral("n"), win } },
        { R"({"build":2.9,"windows":"https://downloads.example/app.exe"})", AppRelease { QString(), 2, {}, win } },
        { R"({"build":-2.9})", AppRelease { QString(), -2, {}, {} } },
        { R"({"version":null,"build":null,"notes":null,"android":null,"windows":null})", AppRelease {} },
        { R"({})", AppRelease {} },
        { R"({"version":"1","build":3})", AppRelease { QStringLiteral("1"), 3, {}, {} } },
        { R"({"build":"2","windows":"https://downloads.example/app.exe"})", std::nullopt },
        { R"({"version":1,"build":2})", std::nullopt },
        { R"({"build":2,"notes":["x"]})", std::nullopt },
        { R"({"build":2,"android":5})", std::nullopt },
        { R"({"build":2,"windows":true})", std::nullopt },
        { R"({"build":1e300})", std::nullopt },
        { R"([{"build":2}])", std::nullopt },
        { R"("text")", std::nullopt },
        { "not json", std::nullopt },
        { "", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        answerWith(200, c.body);
        EXPECT_EQ(fetch(service()), c.release);
    }
    // One GET of the feed's path, without a body.
    EXPECT_TRUE(server.lastRequest.startsWith("GET /updates/latest HTTP/1.1\r\n"));
    EXPECT_FALSE(server.lastRequest.contains("Content-Length"));
}

TEST_F(UpdateCheckTest, AnythingButAWholeTimelySmallOkIsNoRelease)
{
    const QByteArray good = R"({"version":"2.0","build":9,"windows":"https://downloads.example/a.exe"})";
    answerWith(200, good);
    ASSERT_TRUE(fetch(service()));

    const std::pair<const char*, std::function<void(QSslSocket*)>> cases[] = {
        { "404", [&](QSslSocket* s) { send(s, response(404, good)); } },
        { "500", [&](QSslSocket* s) { send(s, response(500, good)); } },
        { "204", [&](QSslSocket* s) { send(s, response(204, {})); } },
        { "redirect to http",
            [&](QSslSocket* s) {
                send(s, response(302, {}, "Location: " + server.address("http").toUtf8() + "\r\n"));
            } },
        { "closed before answering", [](QSslSocket* s) { s->disconnectFromHost(); } },
        { "body over 1 MiB, announced",
            [](QSslSocket* s) {
                send(s, response(200, "{\"notes\":\"" + QByteArray(UpdateService::kMaxBody, 'x') + "\"}"));
            } },
        { "body over 1 MiB, not announced",
            [](QSslSocket* s) {
                send(s, response(200, "{\"notes\":\"" + QByteArray(UpdateService::kMaxBody, 'x') + "\"}", {}, false));
            } },
    };
    for (const auto& [what, answer] : cases) {
        SCOPED_TRACE(what);
        server.answer = answer;
        const int before = server.requests;
        EXPECT_EQ(fetch(service()), std::nullopt);
        // The redirect is not followed. (A connection closed unanswered is tried once more by Qt.)
        EXPECT_GE(server.requests, before + 1);
        if (QByteArray(what).startsWith("redirect")) {
            EXPECT_EQ(server.requests, before + 1);
        }
    }

    // A body of exactly 1 MiB is still read.
    QByteArray exact = R"({"build":1,"notes":")";
    exact += QByteArray(UpdateService::kMaxBody - exact.size() - 2, 'x') + "\"}";
    ASSERT_EQ(exact.size(), UpdateService::kMaxBody);
    answerWith(200, exact);
    const auto big = fetch(service());
    ASSERT_TRUE(big);
    EXPECT_EQ(big->build, 1);
}

TEST_F(UpdateCheckTest, TheDeadlineCoversTheWholeResponse)
{
    // Headers, then nothing.
    server.answer
        = [](QSslSocket* s) { s->write(response(200, {}).replace("Content-Length: 0", "Content-Length: 50")); };
    EXPECT_EQ(fetch(service(300ms)), std::nullopt);

    // A byte every 20 ms never leaves a pause as long as the deadline, yet the whole takes longer.
    server.answer = [](QSslSocket* s) {
        const QByteArray body = R"({"build":3,"windows":"https://downloads.example/a.exe"})";
        s->write(response(200, {}).replace("Content-Length: 0", "Content-Length: " + QByteArray::number(body.size())));
        auto* drip = new QTimer(s);
        auto sent = std::make_shared<int>(0);
        QObject::connect(drip, &QTimer::timeout, s, [s, drip, body, sent] {
            if (*sent < body.size())
                s->write(body.mid((*sent)++, 1));
            else
                drip->stop();
        });
        drip->start(20);
    };
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_EQ(fetch(service(300ms)), std::nullopt);
    EXPECT_LT(elapsed.elapsed(), 2000);
    // Given the time, the same drip is a release.
    EXPECT_TRUE(fetch(service(10s)));
}

TEST_F(UpdateCheckTest, CertificatesAreCheckedAndOnlyHttpsIsAsked)
{
    answerWith(200, R"({"build":3,"windows":"https://downloads.example/a.exe"})");
    ASSERT_TRUE(fetch(service()));

    // The system's authorities do not know the test's certificate.
    const int before = server.connections;
    EXPECT_EQ(fetch(UpdateService(server.address())), std::nullopt);
    EXPECT_GT(server.connections, before);

    // Addresses that are not https are never dialled.
    const int dialled = server.connections;
    for (const QString& address :
        { server.address("http"), QStringLiteral("HTTP://127.0.0.1:%1/updates/latest").arg(server.serverPort()),
            QStringLiteral("127.0.0.1:%1/updates/latest").arg(server.serverPort()), QString(),
            QStringLiteral("https://") }) {
        SCOPED_TRACE(address.toStdString());
        EXPECT_EQ(
            fetch(UpdateService(address, UpdateService::kDeadline, UpdateService::kMaxBody, trusting())), std::nullopt);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(server.connections, dialled);
}

TEST_F(UpdateCheckTest, TheCheckComparesBuildsAndNeedsAWindowsDownload)
{
    struct Case {
        const char* body;
        const char* ownBuild;
        bool announced;
    };
    const Case cases[] = {
        { R"({"version":"1.1","build":5,"windows":"https://downloads.example/a.exe"})", "4", true },
        { R"({"version":"1.1","build":5,"windows":"https://downloads.example/a.exe"})", "5", false },
        { R"({"version":"1.1","build":5})", "4", false },
        { R"({"build":1,"windows":"https://downloads.example/a.exe"})", "unknown", true },
        { R"({"build":"9","windows":"https://downloads.example/a.exe"})", "1", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        answerWith(200, c.body);
        di::ProviderContainer container;
        container.overrideWithValue(updateServiceProvider,
            std::shared_ptr<const UpdateService>(std::make_shared<const UpdateService>(service())));
        container.overrideWithValue(
            packageInfoProvider, PackageInfo { QStringLiteral("1.0.0"), QString::fromLatin1(c.ownBuild) });
        ASSERT_TRUE(test::spinUntil([&] { return !container.read(updateCheckProvider).loading; }));
        const auto check = container.read(updateCheckProvider);
        EXPECT_EQ(check.value.value_or(std::nullopt).has_value(), c.announced);
        // Read once per run.
        const int requests = server.requests;
        container.read(updateCheckProvider);
        QCoreApplication::processEvents();
        EXPECT_EQ(server.requests, requests);
    }
}

// Held (start-up holds it until the pages' first frame), the check sends nothing and announces
// nothing; released, it asks the feed once and announces what it says.
TEST_F(UpdateCheckTest, AHeldCheckAsksOnceItIsReleased)
{
    answerWith(200, R"({"version":"1.1","build":5,"windows":"https://downloads.example/a.exe"})");
    di::ProviderContainer container;
    container.overrideWithValue(
        updateServiceProvider, std::shared_ptr<const UpdateService>(std::make_shared<const UpdateService>(service())));
    container.overrideWithValue(packageInfoProvider, PackageInfo { QStringLiteral("1.0.0"), QStringLiteral("4") });
    container.notifier(updateCheckHeldProvider).hold();
    ASSERT_TRUE(test::spinUntil([&] { return !container.read(updateCheckProvider).loading; }));
    EXPECT_FALSE(container.read(updateCheckProvider).value.value_or(std::nullopt).has_value());
    EXPECT_EQ(server.connections, 0);

    container.notifier(updateCheckHeldProvider).release();
    ASSERT_TRUE(test::spinUntil([&] {
        const auto check = container.read(updateCheckProvider);
        return !check.loading && check.value.value_or(std::nullopt).has_value();
    }));
    EXPECT_EQ(container.read(updateCheckProvider).value.value_or(std::nullopt)->build, 5);
    EXPECT_EQ(server.requests, 1);
}

// The program's environment names no feed and no authority: the address is the build's, and only
// the system's authorities are trusted (nothing here can give a certificate of its own).
TEST(UpdateServiceProviderTest, TheFeedIsTheBuildsWhateverTheEnvironmentSays)
{
    const QByteArray names[] = { "BERVASTO_UPDATE_FEED_URL", "BERVASTO_UPDATE_CA_FILE", "BERVASTO_TEST_FEED_URL",
        "BERVASTO_TEST_FEED_CA_FILE" };
    for (const QByteArray& name : names)
        qputenv(name.constData(), "https://127.0.0.1:1/updates/latest");
    di::ProviderContainer container;
    const auto service = container.read(updateServiceProvider);
    for (const QByteArray& name : names)
        qunsetenv(name.constData());
    EXPECT_EQ(service->feed(), QStringLiteral(BERVASTO_BUILD_FEED_URL));
}

TEST(DownloadAddressTest, OnlyHttpsUrlsAreOpened)
{
    EXPECT_TRUE(isOpenableDownload(QStringLiteral("https://downloads.example/app.exe")));
    for (const char* address : { "http://downloads.example/app.exe", "file:///etc/passwd", "javascript:alert(1)",
             "https://", "ftp://downloads.example/a", "", "HTTPS://downloads.example/a.exe", "https://exa mple/a" })
        EXPECT_FALSE(isOpenableDownload(QString::fromLatin1(address))) << address;
}

} // namespace
} // namespace bervasto
