#pragma once

#include "bervasto/base/stream.h"
#include "features/sync/domain/discovered_peer.h"

#include <QCoro/QCoroTask>

namespace bervasto {

// Advertises this device's listener on the network and reports the other devices found there.
class SyncDiscovery {
public:
    virtual ~SyncDiscovery() = default;

    // Completes once the advertisement is registered and browsing has begun; fails when the
    // platform refuses either.
    virtual QCoro::Task<void> start(QString deviceId, QString deviceName, quint16 port) = 0;
    // Every time a peer's service is found (so the same peer may come more than once); the same
    // stream for the object's whole life.
    virtual Stream<DiscoveredPeer> peers() const = 0;
    // Stops browsing and withdraws the advertisement; never fails.
    virtual QCoro::Task<void> stop() = 0;
};

} // namespace bervasto
