#include "features/sync/application/lan_endpoint.h"

#include "features/sync/application/sync_auth_exception.h"

#include <QCoro/QCoroSignal>
#include <QHostAddress>
#include <QMetaMethod>
#include <QTcpSocket>

namespace bervasto {

LanSyncServer::LanSyncServer(EndpointParams params)
    : params_(std::move(params))
{
    // Every connection waits in a handshake of its own; the queue of unaccepted ones stays short.
    server_.setMaxPendingConnections(kMaxHandshakes);
    connect(&server_, &QTcpServer::newConnection, this, &LanSyncServer::onNewConnection);
}

LanSyncServer::~LanSyncServer() = default;

QCoro::Task<std::unique_ptr<LanSyncServer>> LanSyncServer::bind(EndpointParams params)
{
    std::unique_ptr<LanSyncServer> server(new LanSyncServer(std::move(params)));
    if (!server->server_.listen(QHostAddress::AnyIPv4, 0))
        throw AppException(server->server_.errorString());
    server->port_ = server->server_.serverPort();
    co_return server;
}

namespace {

// One host is one address, whether it came as IPv4 or as IPv4 mapped into IPv6.
QString addressKey(const QHostAddress& address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : address.toString();
}

} // namespace

int LanSyncServer::handshakesRunningFrom(const QHostAddress& address) const
{
    return runningFrom_.value(addressKey(address));
}

void LanSyncServer::onNewConnection()
{
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        QString address = addressKey(socket->peerAddress());
        if (closed_ || running_ >= kMaxHandshakes || runningFrom_.value(address) >= kMaxHandshakesPerAddress) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        handshake(socket, std::move(address));
    }
}

QCoro::Task<void> LanSyncServer::handshake(QTcpSocket* socket, QString address)
{
    const QPointer<LanSyncServer> self(this);
    ++running_;
    ++runningFrom_[address];
    socket->setParent(nullptr);
    std::shared_ptr<LanPeerLink> link;
    try {
        // Named, not a temporary inside the co_await (g++ 12: docs/coroutines.md).
        HandshakeParams params { params_.deviceId, params_.deviceName, params_.resolveSecret, LinkRole::Listener,
            params_.timings };
        FramedSocketPtr framed(new FramedSocket(socket));
        link = co_await lan::authenticate(std::move(framed), std::move(params));
    } catch (...) {
        // The handshake closed the connection; a refused peer is not ours to report.
    }
    if (!self)
        co_return;
    --running_;
    if (--runningFrom_[address] <= 0)
        runningFrom_.remove(address);
    if (!link)
        co_return;
    if (closed_ || !isSignalConnected(QMetaMethod::fromSignal(&LanSyncServer::connections))) {
        co_await link->close();
        co_return;
    }
    emit connections(link);
}

QCoro::Task<void> LanSyncServer::close()
{
    closed_ = true;
    server_.close();
    co_return;
}

std::optional<std::pair<QString, quint16>> splitAddress(const QString& address)
{
    const qsizetype colon = address.lastIndexOf(u':');
    if (colon <= 0)
        return std::nullopt;
    bool ok = false;
    const uint port = address.mid(colon + 1).toUInt(&ok);
    if (!ok || port > 65535)
        return std::nullopt;
    return std::pair { address.left(colon), static_cast<quint16>(port) };
}

QCoro::Task<std::shared_ptr<LanPeerLink>> connectToPeer(QString host, quint16 port, EndpointParams params)
{
    auto* socket = new QTcpSocket;
    socket->connectToHost(host, port);
    while (socket->state() != QAbstractSocket::ConnectedState && socket->state() != QAbstractSocket::UnconnectedState)
        co_await qCoro(socket, &QAbstractSocket::stateChanged);
    if (socket->state() != QAbstractSocket::ConnectedState) {
        const QString error = socket->errorString();
        socket->deleteLater();
        throw AppException(error);
    }
    HandshakeParams handshake { params.deviceId, params.deviceName, params.resolveSecret, LinkRole::Dialler,
        params.timings };
    FramedSocketPtr framed(new FramedSocket(socket));
    co_return co_await lan::authenticate(std::move(framed), std::move(handshake));
}

LanSyncEndpoint::LanSyncEndpoint(EndpointParams params, std::unique_ptr<LanSyncServer> server)
    : params_(std::move(params))
    , server_(std::move(server))
{
}

QCoro::Task<std::unique_ptr<LanSyncEndpoint>> LanSyncEndpoint::bind(EndpointParams params)
{
    std::unique_ptr<LanSyncServer> server = co_await LanSyncServer::bind(params);
    co_return std::unique_ptr<LanSyncEndpoint>(new LanSyncEndpoint(std::move(params), std::move(server)));
}

QCoro::Task<std::shared_ptr<PeerLink>> LanSyncEndpoint::dial(DiscoveredPeer peer)
{
    const auto target = splitAddress(peer.address);
    std::shared_ptr<PeerLink> link;
    if (!target)
        co_return link;
    try {
        link = co_await connectToPeer(target->first, target->second, params_);
    } catch (...) {
        // Refused, unreachable or not authenticated: no link, and nothing to report.
    }
    co_return link;
}

QCoro::Task<void> LanSyncEndpoint::close()
{
    co_await server_->close();
}

} // namespace bervasto

#include "moc_lan_endpoint.cpp"
