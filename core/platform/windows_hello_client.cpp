#include "core/platform/windows_hello_client.h"

#include "bervasto/protocol/channels.h"
#include "core/platform/app_messenger.h"

#include <QVariantList>

namespace bervasto::platform {

namespace windows_hello = protocol::windows_hello;

WindowsHelloClient::WindowsHelloClient()
    : WindowsHelloClient(appMessenger())
{
}

WindowsHelloClient::WindowsHelloClient(channels::BinaryMessenger& messenger)
    : channel_(messenger, QString::fromLatin1(windows_hello::channel))
{
}

QCoro::Task<bool> WindowsHelloClient::isDeviceSupported()
{
    const QVariant answer = co_await channel_.call(QString::fromLatin1(windows_hello::isDeviceSupported));
    if (answer.typeId() != QMetaType::Bool)
        throw channels::CodecException(QStringLiteral("Windows Hello support is not a boolean"));
    co_return answer.toBool();
}

QCoro::Task<QStringList> WindowsHelloClient::enrolledKinds()
{
    const QVariant answer = co_await channel_.call(QString::fromLatin1(windows_hello::getEnrolledKinds));
    if (answer.typeId() != QMetaType::QVariantList)
        throw channels::CodecException(QStringLiteral("The enrolled kinds are not a list"));
    QStringList kinds;
    for (const QVariant& kind : answer.toList())
        kinds << kind.toString();
    co_return kinds;
}

QCoro::Task<WindowsHelloService::Confirmation> WindowsHelloClient::confirmUser(QString reason)
{
    QVariantMap arguments;
    arguments.insert(QString::fromLatin1(windows_hello::reason), reason);
    const QVariant answer = co_await channel_.call(QString::fromLatin1(windows_hello::authenticate), arguments);
    const QString outcome = answer.toString();
    if (outcome == QLatin1String(windows_hello::success))
        co_return Confirmation::Success;
    if (outcome == QLatin1String(windows_hello::cancelled))
        co_return Confirmation::Cancelled;
    if (outcome == QLatin1String(windows_hello::failed))
        co_return Confirmation::Failed;
    co_return Confirmation::Error;
}

} // namespace bervasto::platform
