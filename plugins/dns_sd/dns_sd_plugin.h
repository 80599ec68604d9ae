#pragma once

#include "bervasto/channels/event_channel.h"
#include "bervasto/channels/method_channel.h"

#include <QList>
#include <QObject>
#include <QWindow>

#include <map>
#include <memory>
#include <optional>
#include <vector>

struct AvahiClient;

namespace bervasto::plugins {

class QtAvahiPoll;

// DNS-SD registration and browsing over the Avahi daemon, IPv4 only. Avahi's client runs in the
// Qt event loop of the plug-in's thread, so every callback arrives there.
class DnsSdPlugin {
public:
    DnsSdPlugin(channels::BinaryMessenger& messenger, QWindow* view);
    ~DnsSdPlugin();
    DnsSdPlugin(const DnsSdPlugin&) = delete;
    DnsSdPlugin& operator=(const DnsSdPlugin&) = delete;

    // Events held for a browsing that nobody listens to yet; older ones are dropped beyond this.
    static constexpr int kMaxHeldEvents = 256;

private:
    struct Registration;
    struct Browser;

    void handle(const channels::MethodCall& call, const channels::MethodReply& reply);
    AvahiClient* client();
    void onClientState(AvahiClient* client, int state);
    void dropClient(const QString& reason);
    void freeRetired();
    void announce(Registration& registration);
    void onGroupState(Registration& registration, int state);
    void deliver(Browser& browser, const QVariant& event);
    void stopBrowser(qint64 handle);

    // Avahi's callbacks, with its own types, in the source file.
    friend struct AvahiCallbacks;

    channels::BinaryMessenger* messenger_;
    channels::MethodChannel channel_;
    std::unique_ptr<QtAvahiPoll> poll_;
    AvahiClient* client_ = nullptr;
    std::vector<AvahiClient*> retired_;
    std::map<qint64, std::unique_ptr<Registration>> registrations_;
    std::map<qint64, std::unique_ptr<Browser>> browsers_;
    qint64 lastHandle_ = 0;
    std::unique_ptr<QObject> context_ = std::make_unique<QObject>();
};

} // namespace bervasto::plugins
