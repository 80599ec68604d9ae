#include "features/sync/application/dns_sd_discovery.h"

#include <QStringDecoder>

namespace bervasto {

namespace {

// Strict UTF-8: any malformed byte makes the value count as missing; a leading BOM is kept.
std::optional<QString> strictUtf8(const QMap<QString, QByteArray>& txt, const QString& key)
{
    const auto found = txt.constFind(key);
    if (found == txt.cend())
        return std::nullopt;
    QStringDecoder decoder(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder(*found);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

using Withdrawal = QCoro::Task<void> (platform::DnsSdClient::*)(qint64) const;

// Ends a browsing or a registration; a failure only means there is nothing left to end.
QCoro::Task<void> withdraw(platform::DnsSdClient client, Withdrawal call, qint64 handle)
{
    try {
        co_await (client.*call)(handle);
    } catch (...) {
    }
}

} // namespace

std::optional<DiscoveredPeer> peerFromService(const platform::DnsSdService& service)
{
    const std::optional<QString> id = strictUtf8(service.txt, QStringLiteral("id"));
    if (!id || id->isEmpty())
        return std::nullopt;
    const QString name = strictUtf8(service.txt, QStringLiteral("name")).value_or(service.name);
    const QString address = service.addresses.isEmpty() ? service.host : service.addresses.first();
    if (address.isEmpty() || !service.port)
        return std::nullopt;
    return DiscoveredPeer { *id, name, address + QLatin1Char(':') + QString::number(*service.port) };
}

DnsSdDiscovery::DnsSdDiscovery()
    : DnsSdDiscovery(platform::DnsSdClient())
{
}

DnsSdDiscovery::DnsSdDiscovery(platform::DnsSdClient client)
    : client_(std::move(client))
    , listeners_(std::make_shared<Broadcast<DiscoveredPeer>>())
{
}

DnsSdDiscovery::~DnsSdDiscovery()
{
    events_.cancel();
    // Withdrawn without waiting: nobody is left to wait for it.
    if (browsing_)
        withdraw(client_, &platform::DnsSdClient::stopDiscovery, *browsing_);
    if (registration_)
        withdraw(client_, &platform::DnsSdClient::unregisterService, *registration_);
}

Stream<DiscoveredPeer> DnsSdDiscovery::peers() const
{
    return listeners_->stream();
}

QCoro::Task<void> DnsSdDiscovery::start(QString deviceId, QString deviceName, quint16 port)
{
    // A start over a running one replaces it rather than leaving it behind.
    co_await stop();
    deviceId_ = deviceId;
    const QMap<QString, QByteArray> txt { { QStringLiteral("id"), deviceId.toUtf8() },
        { QStringLiteral("name"), deviceName.toUtf8() } };
    registration_ = co_await client_.registerService(
        deviceName.isEmpty() ? deviceId : deviceName, QString::fromLatin1(serviceType), port, txt);
    browsing_ = co_await client_.startDiscovery(QString::fromLatin1(serviceType));
    const std::weak_ptr<Broadcast<DiscoveredPeer>> weak = listeners_;
    events_ = client_.events(*browsing_).listen([weak, ownId = deviceId](const platform::DnsSdEvent& event) {
        if (event.status != platform::DnsSdEvent::Status::found)
            return;
        const std::optional<DiscoveredPeer> peer = peerFromService(event.service);
        if (!peer || peer->deviceId == ownId)
            return;
        if (const auto listeners = weak.lock())
            listeners->publish(*peer);
    });
}

QCoro::Task<void> DnsSdDiscovery::stop()
{
    const std::optional<qint64> browsing = std::exchange(browsing_, std::nullopt);
    const std::optional<qint64> registration = std::exchange(registration_, std::nullopt);
    events_.cancel();
    if (browsing)
        co_await withdraw(client_, &platform::DnsSdClient::stopDiscovery, *browsing);
    if (registration)
        co_await withdraw(client_, &platform::DnsSdClient::unregisterService, *registration);
}

} // namespace bervasto
