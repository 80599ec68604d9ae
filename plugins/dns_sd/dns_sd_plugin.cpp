#include "dns_sd/dns_sd_plugin.h"

#include "bervasto/protocol/channels.h"
#include "dns_sd/qt_avahi_poll.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/strlst.h>

#include <QPointer>
#include <QSet>
#include <QTimer>

namespace bervasto::plugins {

namespace proto = protocol::dns_sd;
using channels::PlatformException;

namespace {

QString key(const char* text)
{
    return QString::fromLatin1(text);
}

class DnsSdError : public PlatformException {
public:
    DnsSdError(const char* code, QString message)
        : PlatformException(QString::fromLatin1(code), std::move(message))
    {
    }
};

QString avahiError(int error)
{
    return QString::fromUtf8(avahi_strerror(error));
}

// A DNS label holds at most 63 bytes; a longer name is cut at a character boundary.
QByteArray serviceLabel(const QString& name)
{
    QByteArray label = name.toUtf8();
    if (label.size() <= 63)
        return label;
    qsizetype end = 63;
    while (end > 0 && (quint8(label.at(end)) & 0xC0) == 0x80)
        --end;
    return label.left(end);
}

QString alternativeName(const QByteArray& name)
{
    char* next = avahi_alternative_service_name(name.constData());
    QString result = QString::fromUtf8(next);
    avahi_free(next);
    return result;
}

} // namespace

struct DnsSdPlugin::Registration {
    DnsSdPlugin* plugin = nullptr;
    qint64 handle = 0;
    QByteArray name;
    QByteArray type;
    quint16 port = 0;
    AvahiStringList* txt = nullptr;
    AvahiEntryGroup* group = nullptr;
    std::optional<channels::MethodReply> pending;

    ~Registration()
    {
        if (group)
            avahi_entry_group_free(group);
        avahi_string_list_free(txt);
    }
};

struct DnsSdPlugin::Browser {
    Browser(DnsSdPlugin* plugin, qint64 handle, channels::EventChannel events)
        : plugin(plugin)
        , handle(handle)
        , events(std::move(events))
    {
    }
    DnsSdPlugin* plugin;
    qint64 handle;
    channels::EventChannel events;
    QByteArray type;
    AvahiServiceBrowser* browser = nullptr;
    QSet<AvahiServiceResolver*> resolvers;
    std::optional<channels::EventSink> sink;
    QList<QVariant> held;

    void freeAvahi()
    {
        for (AvahiServiceResolver* resolver : std::as_const(resolvers))
            avahi_service_resolver_free(resolver);
        resolvers.clear();
        if (browser)
            avahi_service_browser_free(browser);
        browser = nullptr;
    }
    ~Browser() { freeAvahi(); }
};

struct AvahiCallbacks {
    static void client(AvahiClient* client, AvahiClientState state, void* userdata)
    {
        static_cast<DnsSdPlugin*>(userdata)->onClientState(client, state);
    }

    static void group(AvahiEntryGroup* group, AvahiEntryGroupState state, void* userdata)
    {
        auto* registration = static_cast<DnsSdPlugin::Registration*>(userdata);
        // What a client gone with its daemon still says is not ours any more.
        if (avahi_entry_group_get_client(group) != registration->plugin->client_)
            return;
        // The group reports its first state from inside avahi_entry_group_new.
        if (!registration->group)
            registration->group = group;
        registration->plugin->onGroupState(*registration, state);
    }

    static void browse(AvahiServiceBrowser* avahiBrowser, AvahiIfIndex interface, AvahiProtocol protocol,
        AvahiBrowserEvent event, const char* name, const char* type, const char* domain, AvahiLookupResultFlags,
        void* userdata)
    {
        auto* browser = static_cast<DnsSdPlugin::Browser*>(userdata);
        if (avahi_service_browser_get_client(avahiBrowser) != browser->plugin->client_)
            return;
        switch (event) {
        case AVAHI_BROWSER_NEW: {
            AvahiServiceResolver* resolver = avahi_service_resolver_new(avahi_service_browser_get_client(avahiBrowser),
                interface, protocol, name, type, domain, AVAHI_PROTO_INET, AvahiLookupFlags(0), resolve, browser);
            if (resolver)
                browser->resolvers.insert(resolver);
            break;
        }
        case AVAHI_BROWSER_REMOVE: {
            QVariantMap service { { key(proto::name), QString::fromUtf8(name) },
                { key(proto::type), QString::fromUtf8(type) }, { key(proto::domain), QString::fromUtf8(domain) },
                { key(proto::addresses), QVariantList {} }, { key(proto::txt), QVariantMap {} } };
            browser->plugin->deliver(
                *browser, QVariantMap { { key(proto::status), key(proto::lost) }, { key(proto::service), service } });
            break;
        }
        case AVAHI_BROWSER_FAILURE:
            if (browser->sink)
                browser->sink->error(
                    key(proto::failed), avahiError(avahi_client_errno(avahi_service_browser_get_client(avahiBrowser))));
            break;
        case AVAHI_BROWSER_ALL_FOR_NOW:
        case AVAHI_BROWSER_CACHE_EXHAUSTED: break;
        }
    }

    static void resolve(AvahiServiceResolver* resolver, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event,
        const char* name, const char* type, const char* domain, const char* host, const AvahiAddress* address,
        uint16_t port, AvahiStringList* txt, AvahiLookupResultFlags, void* userdata)
    {
        auto* browser = static_cast<DnsSdPlugin::Browser*>(userdata);
        // Freed with its client, gone with the daemon.
        if (avahi_service_resolver_get_client(resolver) != browser->plugin->client_)
            return;
        browser->resolvers.remove(resolver);
        if (event == AVAHI_RESOLVER_FOUND) {
            QVariantList addresses;
            if (address) {
                char text[AVAHI_ADDRESS_STR_MAX];
                addresses.append(QString::fromLatin1(avahi_address_snprint(text, sizeof text, address)));
            }
            QVariantMap record;
            for (AvahiStringList* item = txt; item; item = avahi_string_list_get_next(item)) {
                char* itemKey = nullptr;
                char* value = nullptr;
                size_t size = 0;
                if (avahi_string_list_get_pair(item, &itemKey, &value, &size) < 0)
                    continue;
                // A key without "=" has no value at all, which differs from an empty one.
                record.insert(
                    QString::fromUtf8(itemKey), value ? QVariant(QByteArray(value, qsizetype(size))) : QVariant());
                avahi_free(itemKey);
                avahi_free(value);
            }
            QVariantMap service { { key(proto::name), QString::fromUtf8(name) },
                { key(proto::type), QString::fromUtf8(type) }, { key(proto::domain), QString::fromUtf8(domain) },
                { key(proto::port), qint64(port) }, { key(proto::addresses), addresses }, { key(proto::txt), record } };
            if (host)
                service.insert(key(proto::host), QString::fromUtf8(host));
            browser->plugin->deliver(
                *browser, QVariantMap { { key(proto::status), key(proto::found) }, { key(proto::service), service } });
        }
        avahi_service_resolver_free(resolver);
    }
};

DnsSdPlugin::DnsSdPlugin(channels::BinaryMessenger& messenger, QWindow*)
    : messenger_(&messenger)
    , channel_(messenger, key(proto::channel))
    , poll_(std::make_unique<QtAvahiPoll>())
{
    channel_.setMethodCallHandler([this](const channels::MethodCall& call, const channels::MethodReply& reply) {
        try {
            handle(call, reply);
        } catch (const PlatformException& e) {
            reply.error(e.code(), e.message());
        } catch (const AppException& e) {
            reply.error(key(proto::failed), e.message());
        }
    });
}

DnsSdPlugin::~DnsSdPlugin()
{
    channel_.setMethodCallHandler({});
    for (auto& [handle, browser] : browsers_)
        browser->events.setStreamHandler({});
    registrations_.clear();
    browsers_.clear();
    if (client_)
        avahi_client_free(client_);
    freeRetired();
}

AvahiClient* DnsSdPlugin::client()
{
    if (client_)
        return client_;
    int error = 0;
    // Without a daemon the client waits for one (connecting) instead of failing. It reports its
    // first state from inside avahi_client_new, before it is returned: that report is taken up here.
    creating_ = true;
    AvahiClient* made = avahi_client_new(poll_->api(), AVAHI_CLIENT_NO_FAIL, AvahiCallbacks::client, this, &error);
    creating_ = false;
    if (!made)
        throw DnsSdError(proto::unavailable, QStringLiteral("No DNS-SD service: %1").arg(avahiError(error)));
    client_ = made;
    onClientState(made, avahi_client_get_state(made));
    return client_;
}

bool DnsSdPlugin::running() const
{
    if (!client_)
        return false;
    const AvahiClientState state = avahi_client_get_state(client_);
    return state == AVAHI_CLIENT_S_RUNNING || state == AVAHI_CLIENT_S_REGISTERING || state == AVAHI_CLIENT_S_COLLISION;
}

void DnsSdPlugin::onClientState(AvahiClient* client, int state)
{
    if (creating_ || client != client_)
        return;
    switch (state) {
    case AVAHI_CLIENT_S_RUNNING:
        // The daemon is there: services not (or no longer) announced are announced, and browsings
        // without a browser of the daemon get one. After a host name collision, or when the daemon
        // has come back, everything is announced again.
        for (auto& [handle, registration] : registrations_) {
            if (!registration->group || avahi_entry_group_is_empty(registration->group)) {
                try {
                    announce(*registration);
                } catch (const PlatformException& e) {
                    if (auto pending = std::exchange(registration->pending, std::nullopt))
                        pending->error(e.code(), e.message());
                }
            }
        }
        for (auto& [handle, browser] : browsers_) {
            if (!browser->browser)
                browse(*browser);
        }
        break;
    case AVAHI_CLIENT_S_COLLISION:
    case AVAHI_CLIENT_S_REGISTERING:
        for (auto& [handle, registration] : registrations_)
            if (registration->group)
                avahi_entry_group_reset(registration->group);
        break;
    case AVAHI_CLIENT_FAILURE: {
        const int error = avahi_client_errno(client);
        if (error == AVAHI_ERR_DISCONNECTED) {
            // The daemon went away (an update restarts it): what it held is gone with it. The
            // services and browsings stay ours, and a new client brings them back when it returns.
            forgetDaemon();
            QTimer::singleShot(0, context_.get(), [this] { reconnect(); });
            break;
        }
        dropClient(avahiError(error));
        break;
    }
    default: break;
    }
}

void DnsSdPlugin::forgetDaemon()
{
    // Freed with their client, which is retired below.
    for (auto& [handle, registration] : registrations_) {
        registration->group = nullptr;
        // Waiting for the daemon is not a failure: the service is announced when it is back.
        if (auto pending = std::exchange(registration->pending, std::nullopt))
            pending->success(registration->handle);
    }
    for (auto& [handle, browser] : browsers_) {
        browser->resolvers.clear();
        browser->browser = nullptr;
    }
    retire();
}

void DnsSdPlugin::reconnect()
{
    if (client_)
        return;
    try {
        client();
    } catch (const PlatformException& e) {
        // No system bus any more: nothing can wait for the daemon.
        dropClient(e.message());
    }
}

void DnsSdPlugin::dropClient(const QString& reason)
{
    for (auto& [handle, registration] : registrations_) {
        registration->group = nullptr;
        if (auto pending = std::exchange(registration->pending, std::nullopt))
            pending->error(key(proto::unavailable), reason);
    }
    for (auto& [handle, browser] : browsers_) {
        browser->resolvers.clear();
        browser->browser = nullptr;
        if (browser->sink)
            browser->sink->error(key(proto::unavailable), reason);
    }
    retire();
}

void DnsSdPlugin::retire()
{
    // Not freed from inside its own callback: a moment later, or with the plug-in.
    if (AvahiClient* gone = std::exchange(client_, nullptr)) {
        retired_.push_back(gone);
        QTimer::singleShot(0, context_.get(), [this] { freeRetired(); });
    }
}

void DnsSdPlugin::browse(Browser& browser)
{
    AvahiClient* avahi = client();
    browser.browser = avahi_service_browser_new(avahi, AVAHI_IF_UNSPEC, AVAHI_PROTO_INET, browser.type.constData(),
        nullptr, AvahiLookupFlags(0), AvahiCallbacks::browse, &browser);
    if (!browser.browser && browser.sink)
        browser.sink->error(key(proto::failed), avahiError(avahi_client_errno(avahi)));
}

void DnsSdPlugin::freeRetired()
{
    for (AvahiClient* gone : std::exchange(retired_, {}))
        avahi_client_free(gone);
}

void DnsSdPlugin::announce(Registration& registration)
{
    AvahiClient* avahi = client();
    if (!registration.group) {
        registration.group = avahi_entry_group_new(avahi, AvahiCallbacks::group, &registration);
        if (!registration.group)
            throw DnsSdError(proto::failed, avahiError(avahi_client_errno(avahi)));
    }
    for (int attempt = 0;; ++attempt) {
        const int added = avahi_entry_group_add_service_strlst(registration.group, AVAHI_IF_UNSPEC, AVAHI_PROTO_INET,
            AvahiPublishFlags(0), registration.name.constData(), registration.type.constData(), nullptr, nullptr,
            registration.port, registration.txt);
        // Another service of this machine holds the name already.
        if (added == AVAHI_ERR_COLLISION && attempt < 100) {
            registration.name = serviceLabel(alternativeName(registration.name));
            continue;
        }
        if (added < 0)
            throw DnsSdError(proto::failed, avahiError(added));
        break;
    }
    if (const int committed = avahi_entry_group_commit(registration.group); committed < 0)
        throw DnsSdError(proto::failed, avahiError(committed));
}

void DnsSdPlugin::onGroupState(Registration& registration, int state)
{
    switch (state) {
    case AVAHI_ENTRY_GROUP_ESTABLISHED:
        if (auto pending = std::exchange(registration.pending, std::nullopt))
            pending->success(registration.handle);
        break;
    case AVAHI_ENTRY_GROUP_COLLISION: {
        // Someone on the network has the name: take Avahi's alternative and announce again.
        registration.name = serviceLabel(alternativeName(registration.name));
        try {
            avahi_entry_group_reset(registration.group);
            announce(registration);
        } catch (const PlatformException& e) {
            if (auto pending = std::exchange(registration.pending, std::nullopt))
                pending->error(e.code(), e.message());
        }
        break;
    }
    case AVAHI_ENTRY_GROUP_FAILURE:
        if (auto pending = std::exchange(registration.pending, std::nullopt))
            pending->error(
                key(proto::failed), avahiError(avahi_client_errno(avahi_entry_group_get_client(registration.group))));
        break;
    default: break;
    }
}

void DnsSdPlugin::deliver(Browser& browser, const QVariant& event)
{
    if (browser.sink && browser.sink->active()) {
        browser.sink->success(event);
        return;
    }
    if (browser.held.size() >= kMaxHeldEvents)
        browser.held.removeFirst();
    browser.held.append(event);
}

namespace {

// The handle of a call's arguments, or an error answered.
std::optional<qint64> handleOf(const QVariantMap& args, const channels::MethodReply& reply)
{
    const QVariant handle = args.value(key(proto::handle));
    if (handle.typeId() != QMetaType::LongLong) {
        reply.error(key(protocol::badArguments), QStringLiteral("A handle is needed"));
        return std::nullopt;
    }
    return handle.toLongLong();
}

QByteArray serviceType(const QVariantMap& args)
{
    const QVariant type = args.value(key(proto::type));
    return type.typeId() == QMetaType::QString ? type.toString().toUtf8() : QByteArray();
}

} // namespace

void DnsSdPlugin::handle(const channels::MethodCall& call, const channels::MethodReply& reply)
{
    const QVariantMap args = call.arguments.toMap();
    if (call.method == QLatin1String(proto::registerService)) {
        const QVariant name = args.value(key(proto::name));
        const QVariant port = args.value(key(proto::port));
        const QVariant txt = args.value(key(proto::txt));
        const QByteArray type = serviceType(args);
        if (name.typeId() != QMetaType::QString || name.toString().isEmpty() || type.isEmpty()
            || port.typeId() != QMetaType::LongLong || port.toLongLong() < 1 || port.toLongLong() > 65535
            || (txt.isValid() && txt.typeId() != QMetaType::QVariantMap)) {
            reply.error(key(protocol::badArguments), QStringLiteral("A name, a type and a port are needed"));
            return;
        }
        auto registration = std::make_unique<Registration>();
        registration->plugin = this;
        registration->handle = ++lastHandle_;
        registration->name = serviceLabel(name.toString());
        registration->type = type;
        registration->port = quint16(port.toLongLong());
        const QVariantMap record = txt.toMap();
        for (auto it = record.begin(); it != record.end(); ++it) {
            const QByteArray itemKey = it.key().toUtf8();
            if (it.value().typeId() == QMetaType::QByteArray || it.value().typeId() == QMetaType::QString) {
                const QByteArray value = it.value().typeId() == QMetaType::QString ? it.value().toString().toUtf8()
                                                                                   : it.value().toByteArray();
                registration->txt = avahi_string_list_add_pair_arbitrary(registration->txt, itemKey.constData(),
                    reinterpret_cast<const uint8_t*>(value.constData()), size_t(value.size()));
            } else {
                registration->txt = avahi_string_list_add(registration->txt, itemKey.constData());
            }
        }
        AvahiClient* avahi = client();
        Registration& added = *registrations_.emplace(registration->handle, std::move(registration)).first->second;
        // Without the daemon yet, the service is announced once it runs.
        if (avahi_client_get_state(avahi) != AVAHI_CLIENT_S_RUNNING) {
            reply.success(added.handle);
            return;
        }
        added.pending = reply;
        try {
            announce(added);
        } catch (...) {
            added.pending.reset();
            registrations_.erase(added.handle);
            throw;
        }
        return;
    }
    if (call.method == QLatin1String(proto::unregisterService)) {
        if (const auto handle = handleOf(args, reply)) {
            const auto found = registrations_.find(*handle);
            if (found != registrations_.end()) {
                const auto gone = std::move(found->second);
                registrations_.erase(found);
                if (gone->pending)
                    gone->pending->error(key(proto::failed), QStringLiteral("The service was withdrawn"));
            }
            reply.success();
        }
        return;
    }
    if (call.method == QLatin1String(proto::startDiscovery)) {
        const QByteArray type = serviceType(args);
        if (type.isEmpty()) {
            reply.error(key(protocol::badArguments), QStringLiteral("A service type is needed"));
            return;
        }
        AvahiClient* avahi = client();
        const qint64 handle = ++lastHandle_;
        auto browser = std::make_unique<Browser>(
            this, handle, channels::EventChannel(*messenger_, key(proto::eventsPrefix) + QString::number(handle)));
        browser->type = type;
        // Without the daemon yet, browsing begins once it runs.
        if (running()) {
            browser->browser = avahi_service_browser_new(avahi, AVAHI_IF_UNSPEC, AVAHI_PROTO_INET, type.constData(),
                nullptr, AvahiLookupFlags(0), AvahiCallbacks::browse, browser.get());
            if (!browser->browser)
                throw DnsSdError(proto::failed, avahiError(avahi_client_errno(avahi)));
        }
        Browser* raw = browser.get();
        browsers_.emplace(handle, std::move(browser));
        raw->events.setStreamHandler({
            [raw](const QVariant&, const channels::EventSink& sink) -> std::optional<PlatformException> {
                raw->sink = sink;
                for (const QVariant& event : std::exchange(raw->held, {}))
                    sink.success(event);
                return std::nullopt;
            },
            [raw](const QVariant&) { raw->sink.reset(); },
        });
        reply.success(handle);
        return;
    }
    if (call.method == QLatin1String(proto::stopDiscovery)) {
        if (const auto handle = handleOf(args, reply)) {
            stopBrowser(*handle);
            reply.success();
        }
        return;
    }
    reply.notImplemented();
}

void DnsSdPlugin::stopBrowser(qint64 handle)
{
    const auto found = browsers_.find(handle);
    if (found == browsers_.end())
        return;
    const std::unique_ptr<Browser> gone = std::move(found->second);
    browsers_.erase(found);
    gone->events.setStreamHandler({});
    if (gone->sink)
        gone->sink->endOfStream();
}

} // namespace bervasto::plugins
