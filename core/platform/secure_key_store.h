#pragma once

#include "bervasto/channels/method_channel.h"
#include "core/security/key_store.h"

namespace bervasto {

// A failure of the secure store (locked, missing, refused, or anything else). Its text names the
// key, never a value.
class SecureStoreException : public AppException {
public:
    SecureStoreException(QString message, QString code)
        : AppException(std::move(message))
        , code_(std::move(code))
    {
    }
    // The plug-in's error code ("locked", "unavailable", "denied", "failed"), or "missing" when
    // no secure-storage plug-in answers.
    const QString& code() const { return code_; }

private:
    QString code_;
};

// The KeyStore over the platform's secure store (the secure-storage channel). Instances share
// the one store; nothing is cached here.
class SecureKeyStore : public KeyStore {
public:
    SecureKeyStore();
    explicit SecureKeyStore(channels::BinaryMessenger& messenger);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QCoro::Task<QVariant> call(const char* method, QString key, QVariantMap arguments);

    channels::MethodChannel channel_;
};

} // namespace bervasto
