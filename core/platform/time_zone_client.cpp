#include "core/platform/time_zone_client.h"

#include "bervasto/protocol/channels.h"
#include "core/platform/app_messenger.h"

namespace bervasto::platform {

namespace time_zone = protocol::time_zone;

TimeZoneClient::TimeZoneClient()
    : TimeZoneClient(appMessenger())
{
}

TimeZoneClient::TimeZoneClient(channels::BinaryMessenger& messenger)
    : channel_(messenger, QString::fromLatin1(time_zone::channel))
{
}

QCoro::Task<QString> TimeZoneClient::localTimeZone() const
{
    const QVariant answer = co_await channel_.call(QString::fromLatin1(time_zone::getLocalTimeZone));
    if (answer.typeId() != QMetaType::QString)
        throw channels::CodecException(QStringLiteral("The time zone is not a text"));
    co_return answer.toString();
}

} // namespace bervasto::platform
