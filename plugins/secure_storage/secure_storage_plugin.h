#pragma once

#include "bervasto/channels/method_channel.h"

#include <QCoro/QCoroTask>
#include <QWindow>

#include <memory>

namespace bervasto::plugins {

// Named texts in the user's keyring (the Secret Service through QtKeychain; never a plain-text
// fallback). Only "no such entry" reads as absent: a locked keyring, a missing service or any
// other failure is an error, so nobody takes a value that could not be read for one that is not
// there.
class SecureStoragePlugin {
public:
    static constexpr char defaultService[] = "bervasto";

    SecureStoragePlugin(channels::BinaryMessenger& messenger, QWindow* view, QString service);
    SecureStoragePlugin(channels::BinaryMessenger& messenger, QWindow* view)
        : SecureStoragePlugin(messenger, view, QString::fromLatin1(defaultService))
    {
    }
    ~SecureStoragePlugin();

private:
    QCoro::Task<void> read(QString key, channels::MethodReply reply);
    QCoro::Task<void> write(QString key, QString value, channels::MethodReply reply);
    QCoro::Task<void> remove(QString key, channels::MethodReply reply);

    channels::MethodChannel channel_;
    QString service_;
};

} // namespace bervasto::plugins
