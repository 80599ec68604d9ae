#pragma once

#include "bervasto/channels/event_channel.h"
#include "bervasto/channels/method_channel.h"

#include <QHash>
#include <QObject>
#include <QWindow>

#include <optional>

namespace bervasto::plugins {

// Shows the module's notifications through the desktop's notification service
// (org.freedesktop.Notifications on the session bus) and reports a click on one.
class NotificationsPlugin : public QObject {
    Q_OBJECT

public:
    NotificationsPlugin(channels::BinaryMessenger& messenger, QWindow* view);
    ~NotificationsPlugin() override;

    // Text for a service that reads the body as markup: the record's text stays plain.
    static QString escapeMarkup(const QString& text);

    // The service's signals, connected by name.
    Q_INVOKABLE void onActionInvoked(uint serviceId, const QString& action);
    Q_INVOKABLE void onNotificationClosed(uint serviceId, uint reason);

private:
    void handle(const channels::MethodCall& call, const channels::MethodReply& reply);
    void show(const QString& id, const QString& title, const QString& body, const channels::MethodReply& reply);
    void close(const QString& id, const channels::MethodReply& reply);
    void notify(const QString& id, const QString& title, const QString& body, const channels::MethodReply& reply);

    channels::MethodChannel channel_;
    channels::EventChannel clicks_;
    std::optional<channels::EventSink> sink_;
    // The service's number of each notification on screen, by the module's id.
    QHash<QString, uint> shown_;
    // Asked once: whether the service reads bodies as markup.
    std::optional<bool> markup_;
};

} // namespace bervasto::plugins
