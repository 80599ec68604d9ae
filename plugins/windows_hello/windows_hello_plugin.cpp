#include "windows_hello/windows_hello_plugin.h"

#include "bervasto/plugins/protocol.h"

#include <QVariantList>

namespace bervasto::plugins {

namespace proto = protocol::windows_hello;

WindowsHelloPlugin::WindowsHelloPlugin(channels::BinaryMessenger& messenger, QWindow*)
    : channel_(messenger, QString::fromLatin1(proto::channel))
{
    channel_.setMethodCallHandler([](const channels::MethodCall& call, const channels::MethodReply& reply) {
        if (call.method == QLatin1String(proto::isDeviceSupported)) {
            reply.success(false);
        } else if (call.method == QLatin1String(proto::getEnrolledKinds)) {
            reply.success(QVariantList());
        } else if (call.method == QLatin1String(proto::authenticate)) {
            reply.error(QString::fromLatin1(proto::notAvailable), QStringLiteral("Windows Hello is not available"));
        } else {
            reply.notImplemented();
        }
    });
}

WindowsHelloPlugin::~WindowsHelloPlugin()
{
    channel_.setMethodCallHandler({});
}

} // namespace bervasto::plugins
