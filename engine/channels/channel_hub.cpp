#include "bervasto/channels/channel_hub.h"

#include <QMetaObject>
#include <QPointer>

#include <memory>
#include <utility>

namespace bervasto::channels {

class ChannelHub::Side : public BinaryMessenger {
public:
    explicit Side(ChannelHub& hub)
        : hub_(hub)
    {
    }

    void send(const QString& channel, const QByteArray& message, BinaryReply reply) override
    {
        hub_.deliver(*other, channel, message, std::move(reply));
    }

    void setHandler(const QString& channel, BinaryHandler handler) override
    {
        if (handler)
            handlers.emplace(channel, std::move(handler));
        else
            handlers.remove(channel);
    }

    Side* other = nullptr;
    QHash<QString, BinaryHandler> handlers;

private:
    ChannelHub& hub_;
};

ChannelHub::ChannelHub()
    : context_(std::make_unique<QObject>())
    , module_(std::make_unique<Side>(*this))
    , platform_(std::make_unique<Side>(*this))
{
    module_->other = platform_.get();
    platform_->other = module_.get();
}

BinaryMessenger& ChannelHub::module()
{
    return *module_;
}

BinaryMessenger& ChannelHub::platform()
{
    return *platform_;
}

ChannelHub::~ChannelHub()
{
    // Queued deliveries and replies die with their context object, before the sides go.
    context_.reset();
}

// Wraps a reply so that it runs once, later on the loop, and runs empty if it is dropped unanswered.
// A reply still queued when the hub goes runs at once instead of being dropped: its caller may be a
// suspended coroutine that nothing else would ever resume.
BinaryReply ChannelHub::onceOnLoop(BinaryReply reply)
{
    struct Delivery {
        BinaryReply reply;
        QByteArray answer;

        void run()
        {
            if (const BinaryReply r = std::exchange(reply, {})) {
                try {
                    r(answer);
                } catch (...) {
                    // A reply's failure must not reach the event loop.
                }
            }
        }
        ~Delivery() { run(); }
    };
    struct Once {
        BinaryReply reply;
        QPointer<QObject> context;
        bool done = false;

        void post(const QByteArray& answer)
        {
            if (done)
                return;
            done = true;
            if (!reply)
                return;
            auto delivery = std::make_shared<Delivery>();
            delivery->reply = std::move(reply);
            delivery->answer = answer;
            if (context)
                QMetaObject::invokeMethod(
                    context.data(), [delivery]() { delivery->run(); }, Qt::QueuedConnection);
            // Without the context the hub is going: the delivery runs as it drops here.
        }
        ~Once() { post(QByteArray()); }
    };
    auto once = std::make_shared<Once>();
    once->reply = std::move(reply);
    once->context = context_.get();
    return [once](const QByteArray& answer) { once->post(answer); };
}

void ChannelHub::deliver(Side& to, const QString& channel, const QByteArray& message, BinaryReply reply)
{
    BinaryReply answer = onceOnLoop(std::move(reply));
    if (!context_) {
        // The hub is going: nobody handles the message any more.
        answer(QByteArray());
        return;
    }
    QMetaObject::invokeMethod(
        context_.get(),
        [&to, channel, message, answer]() mutable {
            const auto it = to.handlers.constFind(channel);
            if (it == to.handlers.cend()) {
                answer(QByteArray());
                return;
            }
            // A copy: the handler may replace or remove itself.
            const BinaryHandler handler = it.value();
            try {
                handler(message, std::move(answer));
            } catch (...) {
                // A handler's failure must not reach the event loop; the caller sees no answer.
            }
        },
        Qt::QueuedConnection);
}

} // namespace bervasto::channels
