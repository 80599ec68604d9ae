#pragma once

#include "core/db/sqlite.h"
#include "core/db/tables.h"

#include <QList>

namespace bervasto {

namespace schema {

inline constexpr int kVersion = 12;

// The twelve tables, in the order of AppDatabase::allTables().
const QList<const TableInfo*>& tables();

// Run once per opening, after the key: reads user_version, creates a new file or upgrades an
// older one step by step, and stores the new version. A file from a later program (a version
// above ours) is used as it is and keeps its version.
void setUp(SqliteConnection& sqlite);

// Gives a file made without them pointer-map pages (auto_vacuum, incremental, never run): with
// them SQLite steps over a row's overflow pages to its later columns without reading them, so a
// list of documents decrypts no page of their bytes. Rewrites the whole file once (VACUUM, one
// transaction); true when it did. A failure leaves the file as it was.
bool usePointerMap(SqliteConnection& sqlite);

void create(SqliteConnection& sqlite);
void upgrade(SqliteConnection& sqlite, int from);

} // namespace schema

} // namespace bervasto
