/*
 * Keeps one program per profile through a lock file and a local socket, both named from the
 * profile in the given folder. claim() takes the lock without waiting, and the holder listens on
 * the socket. A later start connects there, writes a show line and needs an ok line back to report
 * handedOver. problem_ is set only on the unreachable outcomes.
 */
#include "app/startup/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>

namespace bervasto {

namespace {

const QByteArray kShow = QByteArrayLiteral("show\n");
// Each wait in handOver is bounded by it.
constexpr int kAnswerMs = 2000;

QString baseName(const QString& profile)
{
    // Equal profile strings give equal names; the name keeps 16 hex digits, 64 bits, of the
    // SHA-256.
    const QByteArray hash = QCryptographicHash::hash(profile.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("bervasto-") + QString::fromLatin1(hash.left(16));
}

} // namespace

SingleInstance::SingleInstance(const QString& folder, const QString& profile, QObject* parent)
    : QObject(parent)
    , socketPath_(QDir(folder).filePath(baseName(profile) + QStringLiteral(".socket")))
    , lockPath_(lockPath(folder, profile))
    , lock_(lockPath_)
{
    lock_.setStaleLockTime(0); // held for the whole run: only a dead holder's lock is stale
}

QString SingleInstance::lockPath(const QString& folder, const QString& profile)
{
    return QDir(folder).filePath(baseName(profile) + QStringLiteral(".lock"));
}

SingleInstance::~SingleInstance()
{
    if (server_)
        server_->close();
}

SingleInstance::Claim SingleInstance::claim()
{
    // Zero timeout: a lock already held by a live program fails at once instead of waiting.
    if (lock_.tryLock(0)) {
        QFile::setPermissions(lockPath_, QFile::ReadOwner | QFile::WriteOwner);
        // Should the socket fail, this is still the only program: it runs without taking requests.
        listen();
        return Claim::primary;
    }
    // Any other error means no lock could be made at all, so there is no running program to ask.
    if (lock_.error() != QLockFile::LockFailedError) {
        problem_ = QStringLiteral("no lock file can be made in %1")
                       .arg(QDir::toNativeSeparators(QFileInfo(socketPath_).absolutePath()));
        return Claim::unreachable;
    }
    if (handOver())
        return Claim::handedOver;
    return Claim::unreachable;
}

void SingleInstance::listen()
{
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by a program that ended without closing it.
    QLocalServer::removeServer(socketPath_);
    if (!server_->listen(socketPath_)) {
        server_.reset();
        return;
    }
    connect(server_.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            const auto answer = [this, socket] {
                // Runs once at once and again on each readyRead, so it answers only after a full
                // line has arrived.
                if (!socket->canReadLine())
                    return;
                const QByteArray line = socket->readLine();
                socket->write(QByteArrayLiteral("ok\n"));
                socket->flush();
                socket->disconnectFromServer();
                // The ok goes out first, so the asking program is answered before the window is
                // raised.
                if (line == kShow)
                    emit activationRequested();
            };
            connect(socket, &QLocalSocket::readyRead, this, answer);
            // The request may already be in.
            answer();
        }
    });
}

bool SingleInstance::handOver()
{
    // The running program may be starting itself: give it a moment to listen.
    for (int attempt = 0; attempt < 10; ++attempt) {
        QLocalSocket socket;
        socket.connectToServer(socketPath_);
        if (socket.waitForConnected(kAnswerMs)) {
            socket.write(kShow);
            if (socket.waitForBytesWritten(kAnswerMs) && socket.waitForReadyRead(kAnswerMs)
                && socket.readLine() == QByteArrayLiteral("ok\n"))
                return true;
            // A server that accepted but did not answer ok is not asked again.
            break;
        }
        QThread::msleep(100);
    }
    problem_ = QStringLiteral("another Bervasto is running on this database but does not answer");
    return false;
}

} // namespace bervasto

#include "moc_single_instance.cpp"
