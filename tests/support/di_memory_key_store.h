#pragma once

#include "core/security/key_store.h"

#include <QHash>

namespace bervasto::test {

// A KeyStore kept in memory, for tests that must not reach the platform's secure store.
class DiMemoryKeyStore final : public KeyStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        const auto it = entries_.constFind(key);
        co_return it == entries_.cend() ? std::nullopt : std::optional<QString>(*it);
    }
    QCoro::Task<void> write(QString key, QString value) override
    {
        entries_.insert(key, value);
        co_return;
    }
    QCoro::Task<void> remove(QString key) override
    {
        entries_.remove(key);
        co_return;
    }

    const QHash<QString, QString>& entries() const { return entries_; }

private:
    QHash<QString, QString> entries_;
};

} // namespace bervasto::test
