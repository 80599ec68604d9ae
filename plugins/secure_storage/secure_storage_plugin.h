#pragma once

#include "bervasto/channels/method_channel.h"

#include <QCoro/QCoroTask>
#include <QWindow>

#include <map>
#include <memory>

namespace bervasto::plugins {

// Named texts in the user's keyring (the Secret Service through QtKeychain; never a plain-text
// fallback). Only "no such entry" reads as absent: a locked keyring, a missing service or any
// other failure is an error, so nobody takes a value that could not be read for one that is not
// there. The keyring work runs on a thread of its own; the answers come back on the plug-in's.
class SecureStoragePlugin {
public:
    static constexpr char defaultService[] = "bervasto";

    SecureStoragePlugin(channels::BinaryMessenger& messenger, QWindow* view, QString service);
    SecureStoragePlugin(channels::BinaryMessenger& messenger, QWindow* view)
        : SecureStoragePlugin(messenger, view, QString::fromLatin1(defaultService))
    {
    }
    ~SecureStoragePlugin();

    // The object whose thread does every keyring call; a test can hold that thread with it.
    static QObject* keyringContext();

private:
    struct Answers;
    static QCoro::Task<void> run(
        std::shared_ptr<Answers> answers, quint64 id, int operation, QString service, QString key, QString value);
    void answer(quint64 id, bool ok, const QVariant& value, const QString& code, const QString& message);

    channels::MethodChannel channel_;
    QString service_;
    std::shared_ptr<Answers> answers_;
    std::unique_ptr<QObject> context_;
    std::map<quint64, channels::MethodReply> pending_;
    quint64 lastId_ = 0;
};

} // namespace bervasto::plugins
