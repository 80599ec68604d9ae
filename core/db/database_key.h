#pragma once

#include "bervasto/base/errors.h"
#include "core/security/key_store.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace bervasto {

// The key is missing (or empty) beside a database file that exists.
class MissingDatabaseKeyException : public AppException {
public:
    using AppException::AppException;
};

inline const QString kDatabaseKeyName = QStringLiteral("db_key");

// The database key under "db_key": the stored one, or, when none is stored or it is empty, 32
// random bytes in standard Base64 (44 characters), written to the store before it is returned.
// When `databaseFile` names a database file that is not empty, a missing or empty key fails
// instead: a new key could never open that file. Failures of the store propagate. The store must
// outlive the task.
QCoro::Task<QString> getOrCreateDatabaseKey(KeyStore& store, QString databaseFile = {});

// 32 bytes from the system's cryptographic random source, in standard Base64.
QString newDatabaseKey();

} // namespace bervasto
