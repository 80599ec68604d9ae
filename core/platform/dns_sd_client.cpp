#include "core/platform/dns_sd_client.h"

#include "bervasto/protocol/channels.h"
#include "core/platform/app_messenger.h"

namespace bervasto::platform {

namespace dns_sd = protocol::dns_sd;

namespace {

qint64 handleFrom(const QVariant& answer)
{
    if (answer.typeId() != QMetaType::LongLong)
        throw channels::CodecException(QStringLiteral("The DNS-SD handle is not a number"));
    return answer.toLongLong();
}

QString textOf(const QVariantMap& map, const char* name)
{
    const QVariant value = map.value(messageKey(name));
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

// Built outside the coroutines (g++ 12: docs/coroutines.md).
QVariantMap registerArguments(const QString& name, const QString& type, quint16 port, const QVariantMap& txt)
{
    return { { messageKey(dns_sd::name), name }, { messageKey(dns_sd::type), type },
        { messageKey(dns_sd::port), qint64(port) }, { messageKey(dns_sd::txt), txt } };
}

QVariantMap handleArgument(qint64 handle)
{
    return { { messageKey(dns_sd::handle), handle } };
}

QVariantMap typeArgument(const QString& type)
{
    return { { messageKey(dns_sd::type), type } };
}

} // namespace

DnsSdClient::DnsSdClient()
    : DnsSdClient(appMessenger())
{
}

DnsSdClient::DnsSdClient(channels::BinaryMessenger& messenger)
    : messenger_(&messenger)
    , channel_(messenger, messageKey(dns_sd::channel))
{
}

QCoro::Task<qint64> DnsSdClient::registerService(
    QString name, QString type, quint16 port, QMap<QString, QByteArray> txt) const
{
    QVariantMap record;
    for (auto it = txt.cbegin(); it != txt.cend(); ++it)
        record.insert(it.key(), it.value());
    const QVariantMap arguments = registerArguments(name, type, port, record);
    const QVariant answer = co_await channel_.call(messageKey(dns_sd::registerService), arguments);
    co_return handleFrom(answer);
}

QCoro::Task<void> DnsSdClient::unregisterService(qint64 handle) const
{
    co_await channel_.call(messageKey(dns_sd::unregisterService), handleArgument(handle));
}

QCoro::Task<qint64> DnsSdClient::startDiscovery(QString type) const
{
    const QVariant answer = co_await channel_.call(messageKey(dns_sd::startDiscovery), typeArgument(type));
    co_return handleFrom(answer);
}

Stream<DnsSdEvent> DnsSdClient::events(qint64 handle) const
{
    const channels::EventChannel events(*messenger_, messageKey(dns_sd::eventsPrefix) + QString::number(handle));
    const Stream<QVariant> raw = events.receiveStream();
    return Stream<DnsSdEvent>([raw](Stream<DnsSdEvent>::DataFn onData, Stream<DnsSdEvent>::ErrorFn onError) {
        return raw.listen(
            [onData = std::move(onData)](const QVariant& event) { onData(readDnsSdEvent(event)); }, std::move(onError));
    });
}

QCoro::Task<void> DnsSdClient::stopDiscovery(qint64 handle) const
{
    co_await channel_.call(messageKey(dns_sd::stopDiscovery), handleArgument(handle));
}

DnsSdEvent readDnsSdEvent(const QVariant& event)
{
    DnsSdEvent result;
    if (event.typeId() != QMetaType::QVariantMap)
        return result;
    const QVariantMap map = event.toMap();
    const QString status = textOf(map, dns_sd::status);
    if (status == QLatin1String(dns_sd::found))
        result.status = DnsSdEvent::Status::found;
    else if (status == QLatin1String(dns_sd::lost))
        result.status = DnsSdEvent::Status::lost;
    const QVariantMap service = map.value(messageKey(dns_sd::service)).toMap();
    result.service.name = textOf(service, dns_sd::name);
    result.service.type = textOf(service, dns_sd::type);
    result.service.host = textOf(service, dns_sd::host);
    const QVariant port = service.value(messageKey(dns_sd::port));
    if (port.typeId() == QMetaType::LongLong && port.toLongLong() >= 0 && port.toLongLong() <= 65535)
        result.service.port = quint16(port.toLongLong());
    for (const QVariant& address : service.value(messageKey(dns_sd::addresses)).toList())
        if (address.typeId() == QMetaType::QString && !address.toString().isEmpty())
            result.service.addresses.append(address.toString());
    const QVariantMap txt = service.value(messageKey(dns_sd::txt)).toMap();
    for (auto it = txt.cbegin(); it != txt.cend(); ++it)
        if (it.value().typeId() == QMetaType::QByteArray)
            result.service.txt.insert(it.key(), it.value().toByteArray());
    return result;
}

} // namespace bervasto::platform
