// One device's discovery over the real plug-in and Avahi: advertises itself and prints every peer
// it finds ("peer", id, name, address) and every service name it sees ("service", name, id), until
// it has found the expected peer and seen two service names, or the time is up. It then leaves a
// file named by its id in MARKS and stays on the network until the peer's file is there too.

#include "bervasto/channels/channel_hub.h"
#include "dns_sd/dns_sd_plugin.h"
#include "features/sync/application/dns_sd_discovery.h"

#include "probe_main.h"

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTimer>

#include <chrono>
#include <cstdio>

using namespace bervasto;

namespace {

QCoro::Task<void> run(QStringList args, int& code)
{
    channels::ChannelHub hub;
    plugins::DnsSdPlugin plugin(hub.platform(), nullptr);
    const platform::DnsSdClient client(hub.module());
    DnsSdDiscovery discovery(client);
    const QString& ownId = args.at(1);
    const QString& expected = args.at(4);
    bool found = false;
    QSet<QString> names;
    Subscription peers = discovery.peers().listen([&](const DiscoveredPeer& peer) {
        if (peer.deviceId == ownId)
            test::printFields({ QStringLiteral("own"), peer.deviceId });
        if (peer.deviceId == expected && !found) {
            found = true;
            test::printFields({ QStringLiteral("peer"), peer.deviceId, peer.name, peer.address });
        }
    });
    Subscription services;
    qint64 browsing = -1;
    try {
        co_await discovery.start(ownId, args.at(2), quint16(args.at(3).toUInt()));
        test::printFields({ QStringLiteral("started") });
        // A second browsing of our own, to see the service names as announced.
        browsing = co_await client.startDiscovery(QString::fromLatin1(DnsSdDiscovery::serviceType));
        services = client.events(browsing).listen([&](const platform::DnsSdEvent& event) {
            if (event.status == platform::DnsSdEvent::Status::found && !names.contains(event.service.name)) {
                names.insert(event.service.name);
                test::printFields({ QStringLiteral("service"), event.service.name,
                    QString::fromUtf8(event.service.txt.value("id")) });
            }
        });
    } catch (const AppException& e) {
        test::printFields({ QStringLiteral("failed"), e.message() });
        code = 2;
        co_return;
    }
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(args.at(5).toInt());
    // The timers are awaited as timers: awaited as a signal, QTimer::timeout's private tag would
    // reach the slot as a null reference.
    while (deadline.isActive() && !(found && names.size() >= 2))
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    // Stay on the network until the other side has found us too, or the time is up.
    if (found) {
        const QDir marks(args.at(6));
        QFile mark(marks.filePath(ownId));
        if (!mark.open(QIODevice::WriteOnly)) {
            test::printFields({ QStringLiteral("failed"), QStringLiteral("no mark in ") + marks.path() });
            code = 2;
        }
        mark.close();
        while (deadline.isActive() && !marks.exists(expected))
            co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    }
    services.cancel();
    co_await client.stopDiscovery(browsing);
    co_await discovery.stop();
    if (code != 2)
        code = found ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    return bervasto::test::runProbe(argc, argv, 7, "usage: dns_sd_probe ID NAME PORT PEER_ID TIMEOUT_MS MARKS\n", run);
}
