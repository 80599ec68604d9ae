#include "core/platform/notification_client.h"

#include "bervasto/protocol/channels.h"
#include "core/platform/app_messenger.h"

namespace bervasto::platform {

namespace notifications = protocol::notifications;

NotificationClient::NotificationClient()
    : NotificationClient(appMessenger())
{
}

NotificationClient::NotificationClient(channels::BinaryMessenger& messenger)
    : channel_(messenger, messageKey(notifications::channel))
    , clicks_(messenger, messageKey(notifications::clicks))
{
}

QCoro::Task<bool> NotificationClient::show(QString id, QString title, QString body) const
{
    // Built before the co_await (g++ 12: docs/coroutines.md).
    QVariantMap arguments;
    arguments.insert(messageKey(notifications::id), id);
    arguments.insert(messageKey(notifications::title), title);
    arguments.insert(messageKey(notifications::body), body);
    const QVariant answer = co_await channel_.call(messageKey(notifications::show), arguments);
    co_return answer.typeId() == QMetaType::Bool&& answer.toBool();
}

QCoro::Task<void> NotificationClient::close(QString id) const
{
    QVariantMap arguments;
    arguments.insert(messageKey(notifications::id), id);
    co_await channel_.call(messageKey(notifications::close), arguments);
}

Stream<QString> NotificationClient::clicks() const
{
    const Stream<QVariant> raw = clicks_.receiveStream();
    return Stream<QString>([raw](Stream<QString>::DataFn onData, Stream<QString>::ErrorFn onError) {
        return raw.listen(
            [onData = std::move(onData)](const QVariant& event) {
                const QVariant id = event.toMap().value(messageKey(notifications::id));
                if (id.typeId() == QMetaType::QString)
                    onData(id.toString());
            },
            std::move(onError));
    });
}

} // namespace bervasto::platform
