#pragma once

#include <QString>

namespace bervasto {

// Another device found on the network: its id, its name and where it listens ("host:port").
struct DiscoveredPeer {
    QString deviceId;
    QString name;
    QString address;

    bool operator==(const DiscoveredPeer&) const = default;
};

} // namespace bervasto
