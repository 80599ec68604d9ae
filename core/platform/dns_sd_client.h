#pragma once

#include "bervasto/base/stream.h"
#include "bervasto/channels/event_channel.h"
#include "bervasto/channels/method_channel.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QMap>
#include <QStringList>

#include <optional>

namespace bervasto::platform {

// A service as the platform found it. TXT entries without a value are left out.
struct DnsSdService {
    QString name;
    QString type;
    QString host;
    std::optional<quint16> port;
    QStringList addresses;
    QMap<QString, QByteArray> txt;
};

struct DnsSdEvent {
    enum class Status { found, lost, other };
    Status status = Status::other;
    DnsSdService service;
};

// DNS-SD registration and browsing of the platform.
class DnsSdClient {
public:
    DnsSdClient();
    explicit DnsSdClient(channels::BinaryMessenger& messenger);

    // The registration's handle once the service is announced.
    QCoro::Task<qint64> registerService(QString name, QString type, quint16 port, QMap<QString, QByteArray> txt) const;
    QCoro::Task<void> unregisterService(qint64 handle) const;
    // Starts browsing (each service resolved) and gives its handle; the events come on events().
    QCoro::Task<qint64> startDiscovery(QString type) const;
    // The events of one browsing. Events the platform sent in a form we do not know come as "other".
    Stream<DnsSdEvent> events(qint64 handle) const;
    QCoro::Task<void> stopDiscovery(qint64 handle) const;

private:
    channels::BinaryMessenger* messenger_;
    channels::MethodChannel channel_;
};

// An event of the platform's stream read into its typed form.
DnsSdEvent readDnsSdEvent(const QVariant& event);

} // namespace bervasto::platform
