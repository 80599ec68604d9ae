// One device's discovery over the real plug-in and Avahi, left running while the test restarts the
// daemon: prints "started" once advertised and browsing, then "peer", id and address for every
// peer found (the same peer again each time it is found), until the stop file exists or the time
// is up.

#include "bervasto/channels/channel_hub.h"
#include "dns_sd/dns_sd_plugin.h"
#include "features/sync/application/dns_sd_discovery.h"

#include "probe_main.h"

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QFileInfo>
#include <QTimer>

#include <chrono>
#include <cstdio>

using namespace bervasto;

namespace {

QCoro::Task<void> run(QStringList args, int& code)
{
    channels::ChannelHub hub;
    plugins::DnsSdPlugin plugin(hub.platform(), nullptr);
    DnsSdDiscovery discovery { platform::DnsSdClient(hub.module()) };
    Subscription peers = discovery.peers().listen([](const DiscoveredPeer& peer) {
        test::printFields({ QStringLiteral("peer"), peer.deviceId, peer.address });
    });
    try {
        co_await discovery.start(args.at(1), args.at(2), quint16(args.at(3).toUInt()));
        test::printFields({ QStringLiteral("started") });
    } catch (const AppException& e) {
        test::printFields({ QStringLiteral("failed"), e.message() });
        code = 2;
        co_return;
    }
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(args.at(5).toInt());
    while (deadline.isActive() && !QFileInfo::exists(args.at(4)))
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    peers.cancel();
    co_await discovery.stop();
    code = deadline.isActive() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    return bervasto::test::runProbe(argc, argv, 6, "usage: restart_probe ID NAME PORT STOP_FILE TIMEOUT_MS\n", run);
}
