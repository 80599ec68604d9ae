#pragma once

// What the platform plug-ins share: a BinaryMessenger over a registrar's messenger, and the
// registration of one plug-in object per engine.

#include "bervasto/channels/binary_messenger.h"
#include "bervasto/engine.h"

#include <QHash>
#include <QWindow>

#include <memory>

namespace bervasto::plugins {

class RegistrarMessenger : public channels::BinaryMessenger {
public:
    explicit RegistrarMessenger(BvMessengerRef messenger)
        : messenger_(messenger)
    {
    }
    ~RegistrarMessenger() override;
    RegistrarMessenger(const RegistrarMessenger&) = delete;
    RegistrarMessenger& operator=(const RegistrarMessenger&) = delete;

    void send(const QString& channel, const QByteArray& message, channels::BinaryReply reply) override;
    void setHandler(const QString& channel, channels::BinaryHandler handler) override;

    struct Entry;

private:
    BvMessengerRef messenger_;
    QHash<QString, std::shared_ptr<Entry>> handlers_;
};

// The engine's view as a window, for dialogs that belong to it; null when there is none.
QWindow* viewWindow(BvPluginRegistrarRef registrar);

// Makes one Plugin(BinaryMessenger&, QWindow* view) for the engine behind the registrar; it lives
// until the engine goes away.
template <typename Plugin> void registerPlugin(BvPluginRegistrarRef registrar)
{
    struct Holder {
        explicit Holder(BvPluginRegistrarRef r)
            : messenger(bv_plugin_registrar_get_messenger(r))
            , plugin(messenger, viewWindow(r))
        {
        }
        RegistrarMessenger messenger;
        Plugin plugin;
    };
    if (!registrar)
        return;
    auto* holder = new Holder(registrar);
    bv_plugin_registrar_set_destruction_handler(
        registrar, [](void* data) { delete static_cast<Holder*>(data); }, holder);
}

} // namespace bervasto::plugins
