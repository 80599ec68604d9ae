/*
 * Shows desktop notifications through the freedesktop notification service on the session bus and
 * reports clicks back to the module. A `show` call first learns once whether the service takes
 * body markup, then sends Notify. It records the service's numeric id under the caller's text id
 * in `shown_`. That map lets a later `show` with the same id replace the notification and lets
 * `close` name it. The service's ActionInvoked and NotificationClosed signals are mapped back
 * through `shown_`, to send a click event to the listener or to drop the entry.
 */
#include "notifications/notifications_plugin.h"

#include "bervasto/protocol/channels.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace bervasto::plugins {

namespace proto = protocol::notifications;

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// Sent as the action key in Notify and the only action that `onActionInvoked` turns into a click
// event.
const QString kDefaultAction = QStringLiteral("default");

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// No service on the bus (or no bus) is not a fault of the call: the module goes on without it.
QString errorCode(const QDBusError& error)
{
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::NoServer:
    case QDBusError::Disconnected:
    case QDBusError::NoReply:
    // Only these five bus errors become `unavailable`; every other error type becomes `failed`.
    case QDBusError::Timeout: return key(proto::unavailable);
    default: return key(proto::failed);
    }
}

} // namespace

QString NotificationsPlugin::escapeMarkup(const QString& text)
{
    // Used only for services that take markup, so the text shows as typed: "a<b" is sent as
    // "a&lt;b".
    return text.toHtmlEscaped();
}

NotificationsPlugin::NotificationsPlugin(channels::BinaryMessenger& messenger, QWindow*)
    : channel_(messenger, key(proto::channel))
    , clicks_(messenger, key(proto::clicks))
{
    channel_.setMethodCallHandler(
        [this](const channels::MethodCall& call, const channels::MethodReply& reply) { handle(call, reply); });
    // A single listener is kept. A new listen replaces the sink, and cancelling clears it.
    clicks_.setStreamHandler({
        [this](const QVariant&, const channels::EventSink& sink) -> std::optional<channels::PlatformException> {
            sink_ = sink;
            return std::nullopt;
        },
        [this](const QVariant&) { sink_.reset(); },
    });
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The signals are subscribed only if the session bus is up at construction; otherwise no click
    // or close ever arrives.
    if (bus.isConnected()) {
        bus.connect(
            kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
        bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
            SLOT(onNotificationClosed(uint, uint)));
    }
}

NotificationsPlugin::~NotificationsPlugin()
{
    channel_.setMethodCallHandler({});
    clicks_.setStreamHandler({});
}

void NotificationsPlugin::handle(const channels::MethodCall& call, const channels::MethodReply& reply)
{
    // Arguments that are not a map give an empty map, so the id check below fails with
    // bad_arguments.
    const QVariantMap arguments = call.arguments.toMap();
    const QVariant id = arguments.value(key(proto::id));
    if (call.method == QLatin1String(proto::show)) {
        const QVariant title = arguments.value(key(proto::title));
        const QVariant body = arguments.value(key(proto::body));
        if (id.typeId() != QMetaType::QString || title.typeId() != QMetaType::QString
            || body.typeId() != QMetaType::QString) {
            reply.error(key(protocol::badArguments), QStringLiteral("show needs an id, a title and a body"));
            return;
        }
        show(id.toString(), title.toString(), body.toString(), reply);
    } else if (call.method == QLatin1String(proto::close)) {
        if (id.typeId() != QMetaType::QString) {
            reply.error(key(protocol::badArguments), QStringLiteral("close needs an id"));
            return;
        }
        close(id.toString(), reply);
    } else {
        reply.notImplemented();
    }
}

void NotificationsPlugin::show(
    const QString& id, const QString& title, const QString& body, const channels::MethodReply& reply)
{
    // `markup_` stays unset until a GetCapabilities answer arrives, so a failed ask is repeated on
    // the next `show`.
    if (markup_) {
        notify(id, title, body, reply);
        return;
    }
    const QDBusMessage ask
        = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(ask), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, id, title, body, reply](auto* call) {
        call->deleteLater();
        const QDBusPendingReply<QStringList> answer = *call;
        if (answer.isError()) {
            reply.error(errorCode(answer.error()), QStringLiteral("the notification service did not answer"));
            return;
        }
        markup_ = answer.value().contains(QStringLiteral("body-markup"));
        notify(id, title, body, reply);
    });
}

void NotificationsPlugin::notify(
    const QString& id, const QString& title, const QString& body, const channels::MethodReply& reply)
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // Arguments in Notify's order: application name, id to replace (0 for a new notification),
    // icon, summary, body, action key and label pairs, hints, and -1 for the service's default
    // expiry.
    message << QStringLiteral("Bervasto") << shown_.value(id, 0) << QString() << title
            << (*markup_ ? escapeMarkup(body) : body) << QStringList { kDefaultAction, QStringLiteral("فتح") }
            << QVariantMap() << -1;
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, id, reply](auto* call) {
        call->deleteLater();
        const QDBusPendingReply<uint> answer = *call;
        if (answer.isError()) {
            reply.error(errorCode(answer.error()), QStringLiteral("the notification service refused it"));
            return;
        }
        // Keeps the id returned by the service, so the next `show` with this id replaces this
        // notification instead of adding one.
        shown_.insert(id, answer.value());
        reply.success(true);
    });
}

void NotificationsPlugin::close(const QString& id, const channels::MethodReply& reply)
{
    const auto found = shown_.constFind(id);
    if (found == shown_.cend()) {
        reply.success();
        return;
    }
    QDBusMessage message
        = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CloseNotification"));
    message << found.value();
    // Dropped before the service answers, so a repeated `close` or a later closed signal finds
    // nothing to do.
    shown_.erase(found);
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [reply](auto* call) {
        call->deleteLater();
        // Gone from the screen either way: a service that went away took it along.
        reply.success();
    });
}

void NotificationsPlugin::onActionInvoked(uint serviceId, const QString& action)
{
    // Clicks with no listener are dropped, not held.
    if (action != kDefaultAction || !sink_)
        return;
    // The map is keyed by the caller's id, so finding a service id takes a linear search.
    for (auto it = shown_.cbegin(); it != shown_.cend(); ++it) {
        if (it.value() == serviceId) {
            sink_->success(QVariantMap { { key(proto::id), it.key() } });
            return;
        }
    }
}

void NotificationsPlugin::onNotificationClosed(uint serviceId, uint)
{
    // Whatever the reason the service closed it, the entry goes, so a later `show` with that id
    // makes a new notification.
    for (auto it = shown_.begin(); it != shown_.end(); ++it) {
        if (it.value() == serviceId) {
            shown_.erase(it);
            return;
        }
    }
}

} // namespace bervasto::plugins
