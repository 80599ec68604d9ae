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
// Qt event loop of the plug-in's thread, so every callback arrives there. Registrations and
// browsings outlive the daemon: while it is away they wait, and when it is back (or first comes)
// the services are announced and browsing begins again.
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
    bool running() const;
    void onClientState(AvahiClient* client, int state);
    void forgetDaemon();
    void reconnect();
    void dropClient(const QString& reason);
    void retire();
    void freeRetired();
    void browse(Browser& browser);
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
    bool creating_ = false;
    std::vector<AvahiClient*> retired_;
    std::map<qint64, std::unique_ptr<Registration>> registrations_;
    std::map<qint64, std::unique_ptr<Browser>> browsers_;
    qint64 lastHandle_ = 0;
    std::unique_ptr<QObject> context_ = std::make_unique<QObject>();
};

} // namespace bervasto::plugins
