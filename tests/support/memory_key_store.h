#pragma once

#include "core/security/key_store.h"
#include "core/util/errors.h"

#include <QHash>
#include <QString>

#include <optional>

namespace bervasto::test {

// A KeyStore held in memory. Set `failure` to make every call fail the way a keyring error does.
class MemoryKeyStore final : public KeyStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        ++reads;
        if (failure)
            throw AppException(*failure);
        const auto found = values.constFind(key);
        co_return found == values.constEnd() ? std::nullopt : std::optional<QString>(*found);
    }

    QCoro::Task<void> write(QString key, QString value) override
    {
        ++writes;
        if (failure)
            throw AppException(*failure);
        values.insert(key, value);
        co_return;
    }

    QCoro::Task<void> remove(QString key) override
    {
        if (failure)
            throw AppException(*failure);
        values.remove(key);
        co_return;
    }

    QHash<QString, QString> values;
    std::optional<QString> failure;
    int reads = 0;
    int writes = 0;
};

} // namespace bervasto::test
