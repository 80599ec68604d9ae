#pragma once

#include "bervasto/base/errors.h"
#include "core/security/key_store.h"

#include <QCoro/QCoroTimer>
#include <QHash>
#include <QString>

#include <chrono>
#include <optional>

namespace bervasto::test {

// A KeyStore held in memory. `failure` makes every call fail the way a keyring error does;
// `failNext` only the next one; `failChangeAt` = n only the n-th write or removal from now;
// `failChangeOf` every write or removal of that key; `async` makes every call finish on a later
// event-loop turn, as a real keyring does.
class MemoryKeyStore final : public KeyStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        co_await pause();
        ++reads;
        maybeFail();
        const auto found = values.constFind(key);
        co_return found == values.constEnd() ? std::nullopt : std::optional<QString>(*found);
    }

    QCoro::Task<void> write(QString key, QString value) override
    {
        co_await pause();
        ++writes;
        maybeFail();
        maybeFailChange(key);
        values.insert(key, value);
    }

    QCoro::Task<void> remove(QString key) override
    {
        co_await pause();
        maybeFail();
        maybeFailChange(key);
        values.remove(key);
    }

    QHash<QString, QString> values;
    std::optional<QString> failure;
    bool failNext = false;
    int failChangeAt = 0;
    QString failChangeOf;
    bool async = false;
    int reads = 0;
    int writes = 0;

private:
    void maybeFail()
    {
        if (failure)
            throw AppException(*failure);
        if (failNext) {
            failNext = false;
            throw AppException(QStringLiteral("key store unavailable"));
        }
    }

    void maybeFailChange(const QString& key)
    {
        if (failChangeAt > 0 && --failChangeAt == 0)
            throw AppException(QStringLiteral("key store unavailable"));
        if (!failChangeOf.isEmpty() && key == failChangeOf)
            throw AppException(QStringLiteral("key store unavailable"));
    }

    QCoro::Task<void> pause()
    {
        if (async)
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    }
};

} // namespace bervasto::test
