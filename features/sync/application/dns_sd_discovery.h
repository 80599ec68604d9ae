#pragma once

#include "core/platform/dns_sd_client.h"
#include "features/sync/application/broadcast.h"
#include "features/sync/application/sync_discovery.h"

#include <memory>
#include <optional>

namespace bervasto {

// Discovery over the platform's DNS-SD service. Our own advertisement, found while browsing, is
// not reported.
class DnsSdDiscovery final : public SyncDiscovery {
public:
    static constexpr char serviceType[] = "_bervasto-sync._tcp";

    DnsSdDiscovery();
    explicit DnsSdDiscovery(platform::DnsSdClient client);
    ~DnsSdDiscovery() override;
    DnsSdDiscovery(const DnsSdDiscovery&) = delete;
    DnsSdDiscovery& operator=(const DnsSdDiscovery&) = delete;

    QCoro::Task<void> start(QString deviceId, QString deviceName, quint16 port) override;
    Stream<DiscoveredPeer> peers() const override;
    QCoro::Task<void> stop() override;

private:
    platform::DnsSdClient client_;
    std::shared_ptr<Broadcast<DiscoveredPeer>> listeners_;
    std::optional<qint64> registration_;
    std::optional<qint64> browsing_;
    Subscription events_;
    QString deviceId_;
};

// The peer a found service stands for, or none when it lacks a device id, an address or a port.
std::optional<DiscoveredPeer> peerFromService(const platform::DnsSdService& service);

} // namespace bervasto
