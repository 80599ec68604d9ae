#pragma once

#include "features/sync/application/lan_handshake.h"
#include "features/sync/domain/discovered_peer.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>

#include <memory>
#include <optional>
#include <utility>

namespace bervasto {

struct EndpointParams {
    QString deviceId;
    QString deviceName;
    ResolveSecret resolveSecret;
    LinkTimings timings {};
};

// The listener: authenticates every connection it accepts, at most kMaxHandshakes at once and at
// most kMaxHandshakesPerAddress of them from one remote address (a connection beyond either is
// closed at once), and hands out the links as they authenticate.
class LanSyncServer final : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxHandshakes = 8;
    // Silent connections from one host cannot take every slot and keep the other devices out.
    static constexpr int kMaxHandshakesPerAddress = 2;

    // Listens on every IPv4 interface at a port the system chooses. Fails with the system's error.
    static QCoro::Task<std::unique_ptr<LanSyncServer>> bind(EndpointParams params);
    ~LanSyncServer() override;

    quint16 port() const { return port_; }
    int handshakesRunning() const { return running_; }
    int handshakesRunningFrom(const QHostAddress& address) const;
    // Stops listening. Links already handed out stay open.
    QCoro::Task<void> close();

signals:
    // A link accepted while nothing is connected here is closed.
    void connections(std::shared_ptr<bervasto::PeerLink> link);

private:
    explicit LanSyncServer(EndpointParams params);
    void onNewConnection();
    QCoro::Task<void> handshake(QTcpSocket* socket, QString address);

    EndpointParams params_;
    QTcpServer server_;
    quint16 port_ = 0;
    int running_ = 0;
    QHash<QString, int> runningFrom_; // by remote address
    bool closed_ = false;
};

// "host:port" split at the last ":", or nothing when that is not a host and a port.
std::optional<std::pair<QString, quint16>> splitAddress(const QString& address);

// Connects and authenticates as the dialling side; fails with the connection's error or a
// SyncAuthException.
QCoro::Task<std::shared_ptr<LanPeerLink>> connectToPeer(QString host, quint16 port, EndpointParams params);

// This device's presence on the network: the listener and the dialler.
class LanSyncEndpoint final {
public:
    static QCoro::Task<std::unique_ptr<LanSyncEndpoint>> bind(EndpointParams params);

    LanSyncServer& server() { return *server_; }
    quint16 port() const { return server_->port(); }
    // An authenticated link, or null when none could be made (nothing is reported).
    QCoro::Task<std::shared_ptr<PeerLink>> dial(DiscoveredPeer peer);
    QCoro::Task<void> close();

private:
    LanSyncEndpoint(EndpointParams params, std::unique_ptr<LanSyncServer> server);

    EndpointParams params_;
    std::unique_ptr<LanSyncServer> server_;
};

} // namespace bervasto
