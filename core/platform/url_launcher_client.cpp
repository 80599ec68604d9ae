#include "core/platform/url_launcher_client.h"

#include "bervasto/protocol/channels.h"
#include "core/platform/app_messenger.h"

namespace bervasto::platform {

namespace url_launcher = protocol::url_launcher;

UrlLauncherClient::UrlLauncherClient()
    : UrlLauncherClient(appMessenger())
{
}

UrlLauncherClient::UrlLauncherClient(channels::BinaryMessenger& messenger)
    : channel_(messenger, QString::fromLatin1(url_launcher::channel))
{
}

QCoro::Task<bool> UrlLauncherClient::launch(QUrl url) const
{
    // Built before the co_await (g++ 12: docs/coroutines.md).
    QVariantMap arguments;
    arguments.insert(QString::fromLatin1(url_launcher::url), url.toString(QUrl::FullyEncoded));
    const QVariant answer = co_await channel_.call(QString::fromLatin1(url_launcher::launch), arguments);
    if (answer.typeId() != QMetaType::Bool)
        throw channels::CodecException(QStringLiteral("The launch answer is not a boolean"));
    co_return answer.toBool();
}

} // namespace bervasto::platform
