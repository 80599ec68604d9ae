#pragma once

#include "core/db/app_database.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

namespace bervasto {

inline const QString kCipherQuery = QStringLiteral("PRAGMA cipher;");

// "/bervasto.db" in the given folder (a forward slash on every platform).
QString databaseFilePath(const QString& documentsFolder);

// "bervasto.db" in the user's Documents folder; fails when that folder cannot be found.
QString documentsDatabasePath();

// The device's database in the user's Documents folder, with its connection on a worker thread of
// its own. Returns at once: the folder and file are created, and the key checked, at the first
// statement. Fails when the Documents folder cannot be found.
QCoro::Task<std::shared_ptr<AppDatabase>> openAppDatabase(QString key);

// The same for a file of our choosing. cipherQuery stands in for "PRAGMA cipher;" in tests that
// play a library without encryption.
std::shared_ptr<AppDatabase> openAppDatabaseAt(
    const QString& path, const QString& key, const QString& cipherQuery = kCipherQuery);

// A connection to a backup file, opened at its first statement; wrap it in an AppDatabase and
// close that when done. It runs on the calling thread unless told to take a worker of its own
// (the backup service does, so a file of large documents never holds up the UI thread).
std::shared_ptr<DatabaseConnection> encryptedNativeDatabase(const QString& file, const QString& key,
    const QString& cipherQuery = kCipherQuery, DatabaseConnection::Thread thread = DatabaseConnection::Thread::caller);

} // namespace bervasto
