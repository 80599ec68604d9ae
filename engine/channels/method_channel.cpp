#include "bervasto/channels/method_channel.h"

#include <coroutine>

namespace bervasto::channels {
namespace {

constexpr char successByte = 0;
constexpr char errorByte = 1;

// Sends one message and resumes the awaiting coroutine with the answer.
class SendAwaiter {
public:
    SendAwaiter(BinaryMessenger& messenger, QString channel, QByteArray message)
        : messenger_(messenger)
        , channel_(std::move(channel))
        , message_(std::move(message))
    {
    }

    bool await_ready() const noexcept { return false; }

    bool await_suspend(std::coroutine_handle<> handle)
    {
        auto state = state_;
        state->handle = handle;
        state->sending = true;
        messenger_.send(channel_, message_, [state](const QByteArray& answer) {
            state->answer = answer;
            state->done = true;
            if (!state->sending)
                state->handle.resume();
        });
        state->sending = false;
        // An answer that came inside send() (a synchronous fake) continues without suspending.
        return !state->done;
    }

    QByteArray await_resume() { return std::move(state_->answer); }

private:
    struct State {
        std::coroutine_handle<> handle;
        QByteArray answer;
        bool sending = false;
        bool done = false;
    };
    BinaryMessenger& messenger_;
    QString channel_;
    QByteArray message_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace

QByteArray encodeMethodCall(const MethodCall& call)
{
    QByteArray out;
    appendValue(out, call.method);
    appendValue(out, call.arguments);
    return out;
}

MethodCall decodeMethodCall(const QByteArray& bytes)
{
    qsizetype offset = 0;
    const QVariant method = readValue(bytes, offset);
    if (method.typeId() != QMetaType::QString)
        throw CodecException(QStringLiteral("Malformed method call: the method is not a text"));
    QVariant arguments = readValue(bytes, offset);
    if (offset != bytes.size())
        throw CodecException(QStringLiteral("Malformed method call: trailing bytes"));
    return { method.toString(), std::move(arguments) };
}

QByteArray encodeSuccessEnvelope(const QVariant& result)
{
    QByteArray out(1, successByte);
    appendValue(out, result);
    return out;
}

QByteArray encodeErrorEnvelope(const QString& code, const QString& message, const QVariant& details)
{
    QByteArray out(1, errorByte);
    appendValue(out, code);
    appendValue(out, message.isNull() ? QVariant() : QVariant(message));
    appendValue(out, details);
    return out;
}

QVariant decodeEnvelope(const QByteArray& bytes, const QString& channel, const QString& method)
{
    if (bytes.isEmpty())
        throw MissingPluginException(
            QStringLiteral("No implementation found for method %1 on channel %2").arg(method, channel));
    qsizetype offset = 1;
    if (bytes[0] == successByte) {
        QVariant result = readValue(bytes, offset);
        if (offset != bytes.size())
            throw CodecException(QStringLiteral("Malformed answer: trailing bytes"));
        return result;
    }
    if (bytes[0] != errorByte)
        throw CodecException(QStringLiteral("Malformed answer: unknown envelope"));
    const QVariant code = readValue(bytes, offset);
    const QVariant message = readValue(bytes, offset);
    QVariant details = readValue(bytes, offset);
    if (offset != bytes.size() || code.typeId() != QMetaType::QString
        || (message.isValid() && message.typeId() != QMetaType::QString))
        throw CodecException(QStringLiteral("Malformed error answer"));
    throw PlatformException(code.toString(), message.toString(), std::move(details));
}

struct MethodReply::State {
    BinaryReply reply;
    bool answered = false;

    void answer(const QByteArray& bytes)
    {
        if (answered)
            return;
        answered = true;
        if (reply)
            reply(bytes);
    }
    ~State() { answer(encodeErrorEnvelope(QStringLiteral("no_answer"), QStringLiteral("The call was not answered"))); }
};

MethodReply::MethodReply(BinaryReply reply)
    : state_(std::make_shared<State>())
{
    state_->reply = std::move(reply);
}

void MethodReply::success(const QVariant& result) const
{
    QByteArray bytes;
    try {
        bytes = encodeSuccessEnvelope(result);
    } catch (const CodecException& e) {
        bytes = encodeErrorEnvelope(QStringLiteral("codec"), e.message());
    }
    state_->answer(bytes);
}

void MethodReply::error(const QString& code, const QString& message, const QVariant& details) const
{
    QByteArray bytes;
    try {
        bytes = encodeErrorEnvelope(code, message, details);
    } catch (const CodecException&) {
        bytes = encodeErrorEnvelope(code, message);
    }
    state_->answer(bytes);
}

void MethodReply::notImplemented() const
{
    state_->answer(QByteArray());
}

bool MethodReply::answered() const
{
    return state_->answered;
}

QCoro::Task<QVariant> MethodChannel::call(QString method, QVariant arguments) const
{
    // Encode before the first suspension so a bad argument fails the caller, not the loop.
    QByteArray message = encodeMethodCall({ method, arguments });
    const QByteArray answer = co_await SendAwaiter(*messenger_, name_, std::move(message));
    co_return decodeEnvelope(answer, name_, method);
}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) const
{
    if (!handler) {
        messenger_->setHandler(name_, {});
        return;
    }
    messenger_->setHandler(name_, [handler = std::move(handler)](const QByteArray& message, BinaryReply reply) {
        const MethodReply answer(std::move(reply));
        MethodCall call;
        try {
            call = decodeMethodCall(message);
        } catch (const CodecException& e) {
            answer.error(QStringLiteral("bad_call"), e.message());
            return;
        }
        try {
            handler(call, answer);
        } catch (const AppException& e) {
            answer.error(QStringLiteral("exception"), e.message());
        } catch (const std::exception& e) {
            answer.error(QStringLiteral("exception"), QString::fromUtf8(e.what()));
        } catch (...) {
            answer.error(QStringLiteral("exception"), QStringLiteral("Unknown failure"));
        }
    });
}

} // namespace bervasto::channels
