#pragma once

#include "core/db/database_connection.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

namespace bervasto {

class AppDatabase;
class KeyStore;
class StatementGate;

// What start-up hands the root provider scope: the opened database and this installation's id.
struct Bootstrap {
    std::shared_ptr<AppDatabase> database;
    QString deviceId;
};

inline const QString kDeviceIdKey = QStringLiteral("device_id");

// The database key (made on first run), the database in the Documents folder (opened at its first
// query), and the device id (made on first run). The two reads go out together; the writes of a
// first run come in that order: the key, then the id. A failure of the store propagates (the key's
// first): start-up must never go on, and never mint a new key, over a store it could not read.
// Given a gate, the database's statements wait behind it until it is released, and the report
// hears of a one-time conversion of the file at its opening.
QCoro::Task<Bootstrap> bootstrap(std::shared_ptr<KeyStore> store, std::shared_ptr<StatementGate> gate = nullptr,
    ConversionReport conversionReport = {});

// The same for a database file of the caller's choosing (tests).
QCoro::Task<Bootstrap> bootstrapAt(std::shared_ptr<KeyStore> store, QString databasePath,
    std::shared_ptr<StatementGate> gate = nullptr, ConversionReport conversionReport = {});

} // namespace bervasto
