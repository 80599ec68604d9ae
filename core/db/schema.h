#pragma once

#include "core/db/sqlite.h"
#include "core/db/tables.h"

#include <QList>

#include <functional>

namespace bervasto {

namespace schema {

inline constexpr int kVersion = 12;

// The twelve tables, in the order of AppDatabase::allTables().
const QList<const TableInfo*>& tables();

// Run once per opening, after the key: reads user_version, creates a new file or upgrades an
// older one step by step, and stores the new version. A file from a later program (a version
// above ours) is used as it is and keeps its version.
void setUp(SqliteConnection& sqlite);

// Where a conversion to pointer-map pages has got to: begun (the file needs one), rows copied
// into the new file (with the share of the pages written), the new file checked and on the disk,
// the new file in place.
enum class ConversionStep { started, copied, checked, replaced };
using ConversionProgress = std::function<void(ConversionStep step, double done)>;

// Gives a file made without them pointer-map pages (auto_vacuum, incremental, never run): with
// them SQLite steps over a row's overflow pages to its later columns without reading them, so a
// list of documents decrypts no page of their bytes. The rows are copied into a new file beside
// it ("-convert"), keyed with the same key, table by table in transactions of a bounded number
// of rows (memory does not grow with the file, and no decrypted page reaches the disk); the copy
// is checked, flushed and renamed over the file, and the connection is opened again on it
// (`sqlite` is replaced; its settings are the caller's to make again). True when it converted.
// Killed at any point, the file is either the old one, whole, or the new one, whole; a failure
// (busy, no room) leaves the old file and the next opening tries again.
bool usePointerMap(
    SqliteConnection& sqlite, const QString& path, const QByteArray& key, const ConversionProgress& progress = {});

// The indexes the lists read from, made where missing (an older file, or one from a backup or a
// peer's program): a case's documents come from an index holding their record's columns, so a
// listing reads neither the rows nor their bytes, nor every other case's rows. Best left until
// the file has pointer-map pages: building it reads each document's row to its last column.
void addListIndexes(SqliteConnection& sqlite);

void create(SqliteConnection& sqlite);
void upgrade(SqliteConnection& sqlite, int from);

} // namespace schema

} // namespace bervasto
