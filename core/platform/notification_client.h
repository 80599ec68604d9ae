#pragma once

#include "bervasto/base/stream.h"
#include "bervasto/channels/event_channel.h"
#include "bervasto/channels/method_channel.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace bervasto::platform {

// The desktop's notifications: shows one, takes it away, and hears which one the user opened.
class NotificationClient {
public:
    NotificationClient();
    explicit NotificationClient(channels::BinaryMessenger& messenger);
    virtual ~NotificationClient() = default;

    // Whether the service took it. Throws PlatformException when there is none or it refused.
    virtual QCoro::Task<bool> show(QString id, QString title, QString body) const;
    virtual QCoro::Task<void> close(QString id) const;
    // The id of each notification the user opens.
    virtual Stream<QString> clicks() const;

private:
    channels::MethodChannel channel_;
    channels::EventChannel clicks_;
};

} // namespace bervasto::platform
