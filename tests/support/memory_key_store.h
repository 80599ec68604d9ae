#pragma once

#include "core/security/key_store.h"
#include "core/util/errors.h"

#include <QCoro/QCoroTimer>
#include <QHash>

#include <chrono>

namespace bervasto::test {

// A KeyStore in memory. `failNext` makes the next call fail like a broken keyring would; `async`
// makes every call finish on a later event-loop turn, as a real keyring does.
class MemoryKeyStore final : public KeyStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        co_await pause();
        maybeFail();
        ++reads;
        const auto it = values.constFind(key);
        co_return it == values.cend() ? std::nullopt : std::optional<QString>(*it);
    }
    QCoro::Task<void> write(QString key, QString value) override
    {
        co_await pause();
        maybeFail();
        ++writes;
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<void> remove(QString key) override
    {
        co_await pause();
        maybeFail();
        values.remove(key);
        co_return;
    }

    QHash<QString, QString> values;
    int reads = 0;
    int writes = 0;
    bool failNext = false;
    bool async = false;

private:
    QCoro::Task<void> pause()
    {
        if (async)
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    }

    void maybeFail()
    {
        if (failNext) {
            failNext = false;
            throw AppException(QStringLiteral("key store unavailable"));
        }
    }
};

} // namespace bervasto::test
