#include "accent_color/accent_color_plugin.h"

#include "bervasto/protocol/channels.h"

namespace bervasto::plugins {

namespace proto = protocol::accent_color;

AccentColorPlugin::AccentColorPlugin(channels::BinaryMessenger& messenger, QWindow*)
    : channel_(messenger, QString::fromLatin1(proto::channel))
{
    channel_.setMethodCallHandler([](const channels::MethodCall& call, const channels::MethodReply& reply) {
        if (call.method == QLatin1String(proto::getAccentColor))
            reply.success(QVariant());
        else
            reply.notImplemented();
    });
}

AccentColorPlugin::~AccentColorPlugin()
{
    channel_.setMethodCallHandler({});
}

} // namespace bervasto::plugins
