#include "bervasto/channels/event_channel.h"

namespace bervasto::channels {

struct EventSink::State {
    BinaryMessenger* messenger;
    QString channel;
    bool active = true;
};

void EventSink::success(const QVariant& event) const
{
    if (!state_->active)
        return;
    QByteArray bytes;
    try {
        bytes = encodeSuccessEnvelope(event);
    } catch (const CodecException& e) {
        bytes = encodeErrorEnvelope(QStringLiteral("codec"), e.message());
    }
    state_->messenger->send(state_->channel, bytes);
}

void EventSink::error(const QString& code, const QString& message, const QVariant& details) const
{
    if (!state_->active)
        return;
    QByteArray bytes;
    try {
        bytes = encodeErrorEnvelope(code, message, details);
    } catch (const CodecException&) {
        bytes = encodeErrorEnvelope(code, message);
    }
    state_->messenger->send(state_->channel, bytes);
}

void EventSink::endOfStream() const
{
    if (!state_->active)
        return;
    state_->active = false;
    state_->messenger->send(state_->channel, QByteArray());
}

bool EventSink::active() const
{
    return state_->active;
}

Stream<QVariant> EventChannel::receiveStream(const QVariant& arguments) const
{
    BinaryMessenger* messenger = messenger_;
    const QString name = name_;
    return Stream<QVariant>(
        [messenger, name, arguments](const Stream<QVariant>::DataFn& onData, const Stream<QVariant>::ErrorFn& onError) {
            auto alive = std::make_shared<bool>(true);
            messenger->setHandler(
                name, [alive, onData, onError, name](const QByteArray& message, const BinaryReply& reply) {
                    reply(QByteArray());
                    if (!*alive || message.isEmpty())
                        return;
                    try {
                        const QVariant event = decodeEnvelope(message, name, QStringLiteral("event"));
                        onData(event);
                    } catch (...) {
                        onError(std::current_exception());
                    }
                });
            messenger->send(name, encodeMethodCall({ QString::fromLatin1(listenMethod), arguments }),
                [alive, onError, name](const QByteArray& answer) {
                    if (!*alive)
                        return;
                    try {
                        decodeEnvelope(answer, name, QString::fromLatin1(listenMethod));
                    } catch (...) {
                        onError(std::current_exception());
                    }
                });
            return Subscription([alive, messenger, name, arguments]() {
                *alive = false;
                messenger->setHandler(name, {});
                messenger->send(name, encodeMethodCall({ QString::fromLatin1(cancelMethod), arguments }));
            });
        });
}

void EventChannel::setStreamHandler(StreamHandler handler) const
{
    if (!handler.onListen) {
        messenger_->setHandler(name_, {});
        return;
    }
    auto current = std::make_shared<std::shared_ptr<EventSink::State>>();
    auto shared = std::make_shared<StreamHandler>(std::move(handler));
    BinaryMessenger* messenger = messenger_;
    const QString name = name_;
    MethodChannel(*messenger_, name_).setMethodCallHandler([=](const MethodCall& call, const MethodReply& reply) {
        const auto stop = [&]() {
            if (*current) {
                (*current)->active = false;
                current->reset();
                if (shared->onCancel)
                    shared->onCancel(call.arguments);
                return true;
            }
            return false;
        };
        if (call.method == QLatin1String(listenMethod)) {
            stop();
            auto state = std::make_shared<EventSink::State>(EventSink::State { messenger, name });
            *current = state;
            if (auto refused = shared->onListen(call.arguments, EventSink(state))) {
                state->active = false;
                current->reset();
                reply.error(refused->code(), refused->message(), refused->details());
                return;
            }
            reply.success();
        } else if (call.method == QLatin1String(cancelMethod)) {
            if (stop())
                reply.success();
            else
                reply.error(QStringLiteral("no_listener"), QStringLiteral("No active stream to cancel"));
        } else {
            reply.notImplemented();
        }
    });
}

} // namespace bervasto::channels
