#pragma once

#include "bervasto/channels/method_channel.h"

#include <QCoro/QCoroTask>

namespace bervasto::platform {

// The IANA name of the local time zone.
class TimeZoneClient {
public:
    TimeZoneClient();
    explicit TimeZoneClient(channels::BinaryMessenger& messenger);

    QCoro::Task<QString> localTimeZone() const;

private:
    channels::MethodChannel channel_;
};

} // namespace bervasto::platform
