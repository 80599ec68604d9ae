/*
 * Answers getLocalTimeZone with the system zone's id as text, or UTC when the system reports none;
 * any other method gets notImplemented.
 */
#include "time_zone/time_zone_plugin.h"

#include "bervasto/protocol/channels.h"

#include <QTimeZone>

namespace bervasto::plugins {

namespace proto = protocol::time_zone;

TimeZonePlugin::TimeZonePlugin(channels::BinaryMessenger& messenger, QWindow*)
    : channel_(messenger, QString::fromLatin1(proto::channel))
{
    channel_.setMethodCallHandler([](const channels::MethodCall& call, const channels::MethodReply& reply) {
        if (call.method != QLatin1String(proto::getLocalTimeZone)) {
            reply.notImplemented();
            return;
        }
        // systemTimeZoneId gives an IANA id such as Europe/Berlin as bytes, decoded here as UTF-8.
        const QByteArray id = QTimeZone::systemTimeZoneId();
        // A system that names no zone runs on UTC.
        reply.success(id.isEmpty() ? QStringLiteral("UTC") : QString::fromUtf8(id));
    });
}

TimeZonePlugin::~TimeZonePlugin()
{
    channel_.setMethodCallHandler({});
}

} // namespace bervasto::plugins
