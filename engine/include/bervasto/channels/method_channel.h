#pragma once

#include "bervasto/channels/binary_messenger.h"
#include "bervasto/channels/codec.h"

#include <QCoro/QCoroTask>
#include <QVariant>

#include <functional>
#include <memory>

namespace bervasto::channels {

// Method calls over a channel. A call is the method name (a text) followed by its arguments (one
// value). An answer is an envelope: byte 0 and the result, or byte 1, an error code (text), a
// message (text or null) and details (any value). An empty answer means no handler took it.
struct MethodCall {
    QString method;
    QVariant arguments;
};

QByteArray encodeMethodCall(const MethodCall& call);
MethodCall decodeMethodCall(const QByteArray& bytes);
QByteArray encodeSuccessEnvelope(const QVariant& result);
QByteArray encodeErrorEnvelope(const QString& code, const QString& message, const QVariant& details = {});

// An error answered by the other side.
class PlatformException : public AppException {
public:
    PlatformException(QString code, QString message, QVariant details = {})
        : AppException(message.isEmpty() ? code : std::move(message))
        , code_(std::move(code))
        , details_(std::move(details))
    {
    }
    const QString& code() const { return code_; }
    const QVariant& details() const { return details_; }

private:
    QString code_;
    QVariant details_;
};

// No handler took the call (the plug-in is not registered, or does not know the method).
class MissingPluginException : public AppException {
public:
    using AppException::AppException;
};

// Decodes an answer envelope: the result, or throws PlatformException, MissingPluginException (empty
// answer) or CodecException.
QVariant decodeEnvelope(const QByteArray& bytes, const QString& channel, const QString& method);

// The answer of one received call; copies share it. The first answer counts; a call that is never
// answered is answered with the error "no_answer" when the last copy goes away.
class MethodReply {
public:
    explicit MethodReply(BinaryReply reply);
    void success(const QVariant& result = {}) const;
    void error(const QString& code, const QString& message, const QVariant& details = {}) const;
    void notImplemented() const;
    bool answered() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

using MethodCallHandler = std::function<void(const MethodCall& call, const MethodReply& reply)>;

class MethodChannel {
public:
    MethodChannel(BinaryMessenger& messenger, QString name)
        : messenger_(&messenger)
        , name_(std::move(name))
    {
    }

    const QString& name() const { return name_; }

    // Calls a method on the other side. Throws PlatformException when it answers an error,
    // MissingPluginException when nobody answers, CodecException for a malformed answer or for
    // arguments that cannot be encoded.
    QCoro::Task<QVariant> call(QString method, QVariant arguments = {}) const;

    // Handles calls from the other side. A handler that throws answers the error "exception".
    void setMethodCallHandler(MethodCallHandler handler) const;

private:
    BinaryMessenger* messenger_;
    QString name_;
};

} // namespace bervasto::channels
