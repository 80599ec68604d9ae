/*
 * Adapts a registrar's C messenger to the BinaryMessenger interface and finds the QWindow behind
 * the engine's view. setHandler keeps each channel's handler in a shared Entry and gives the C
 * side a raw pointer to it; onMessage turns each C message back into a handler call whose answer
 * is sent with the message's response handle. send boxes the reply on the heap for onReply, which
 * frees it. The destructor unregisters every channel still held, so no C callback can reach a
 * freed Entry.
 */
#include "bervasto/plugin_support.h"

#include <QGuiApplication>

namespace bervasto::plugins {

struct RegistrarMessenger::Entry {
    BvMessengerRef messenger;
    channels::BinaryHandler handler;
};

namespace {

void onMessage(BvMessengerRef messenger, const BvPlatformMessage* message, void* data)
{
    const auto* entry = static_cast<const RegistrarMessenger::Entry*>(data);
    const BvMessageResponseHandle* handle = message->response_handle;
    const QByteArray bytes(reinterpret_cast<const char*>(message->message), qsizetype(message->message_size));
    // A copy: the handler may replace itself and so free the entry.
    const channels::BinaryHandler handler = entry->handler;
    handler(bytes, [messenger, handle](const QByteArray& answer) {
        bv_messenger_send_response(
            messenger, handle, reinterpret_cast<const uint8_t*>(answer.constData()), size_t(answer.size()));
    });
}

void onReply(const uint8_t* reply, size_t size, void* data)
{
    // The unique_ptr takes ownership of the box made in send, so the reply is freed right after
    // its single call. A null reply pointer gives an empty answer whatever size says.
    std::unique_ptr<channels::BinaryReply> callback(static_cast<channels::BinaryReply*>(data));
    (*callback)(QByteArray(reinterpret_cast<const char*>(reply), qsizetype(reply ? size : 0)));
}

} // namespace

RegistrarMessenger::~RegistrarMessenger()
{
    // Only channels still in handlers_ are unregistered; setHandler with an empty handler has
    // already removed its channel from both sides.
    for (auto it = handlers_.cbegin(); it != handlers_.cend(); ++it)
        bv_messenger_set_callback(messenger_, it.key().toUtf8().constData(), nullptr, nullptr);
}

void RegistrarMessenger::send(const QString& channel, const QByteArray& message, channels::BinaryReply reply)
{
    const QByteArray name = channel.toUtf8();
    const auto* data = reinterpret_cast<const uint8_t*>(message.constData());
    if (!reply) {
        bv_messenger_send(messenger_, name.constData(), data, size_t(message.size()));
        return;
    }
    auto* callback = new channels::BinaryReply(std::move(reply));
    // When the send is refused, the C side never calls onReply, so the box is freed here and the
    // caller still gets one empty answer.
    if (!bv_messenger_send_with_reply(messenger_, name.constData(), data, size_t(message.size()), onReply, callback)) {
        std::unique_ptr<channels::BinaryReply> owned(callback);
        (*owned)(QByteArray());
    }
}

void RegistrarMessenger::setHandler(const QString& channel, channels::BinaryHandler handler)
{
    const QByteArray name = channel.toUtf8();
    if (!handler) {
        bv_messenger_set_callback(messenger_, name.constData(), nullptr, nullptr);
        handlers_.remove(channel);
        return;
    }
    auto entry = std::make_shared<Entry>(Entry { messenger_, std::move(handler) });
    // The new entry is registered before emplace replaces and frees the old one, so the C side
    // never holds a pointer to a freed entry.
    bv_messenger_set_callback(messenger_, name.constData(), onMessage, entry.get());
    handlers_.emplace(channel, std::move(entry));
}

QWindow* viewWindow(BvPluginRegistrarRef registrar)
{
    BvViewRef view = bv_plugin_registrar_get_view(registrar);
    if (!view)
        return nullptr;
    const auto id = WId(bv_view_get_native_window(view));
    // handle() is checked first because winId() would create a native window for any window that
    // has none yet.
    for (QWindow* window : QGuiApplication::allWindows())
        if (window->handle() && window->winId() == id)
            return window;
    return nullptr;
}

} // namespace bervasto::plugins
