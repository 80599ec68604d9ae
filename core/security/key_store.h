#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace bervasto {

// Named text values in the per-user protected store. Every call goes straight to the store;
// nothing is cached. Failures are exceptions; only "no such entry" reads as absent.
class KeyStore {
public:
    virtual ~KeyStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;
};

} // namespace bervasto
