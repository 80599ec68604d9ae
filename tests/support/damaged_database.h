#pragma once

// A real encrypted database file with one page in the middle damaged byte by byte, as a failing
// disk or a torn copy leaves it: the opening and its first pages are sound, that page is not.

#include "core/db/app_database.h"
#include "core/db/open_database.h"
#include "support/run.h"

#include <QFile>
#include <QString>

#include <stdexcept>

namespace bervasto::test {

inline constexpr qint64 kPageSize = 4096;

// Writes `clients` clients with long names (so the file has many pages), then closes the file.
inline void writeDatabaseWithRows(const QString& path, const QString& key, int clients)
{
    auto database = openAppDatabaseAt(path, key);
    await(database->transaction([clients](Transaction& tx) {
        const ClientsTable table;
        for (int i = 0; i < clients; ++i) {
            tx.into(table).insert(ClientsCompanion::insert({ .id = QStringLiteral("c%1").arg(i, 5, 10, QChar(u'0')),
                .updatedAt = QStringLiteral("1000:%1:dev").arg(i),
                .deviceId = QStringLiteral("dev"),
                .name = QStringLiteral("موكل رقم %1 ").arg(i).repeated(8),
                .type = ClientType::individual }));
        }
    }));
    await(database->close());
}

// The tables' first pages (and the pointer map's first) come before this one; the opening reads
// some of them.
inline constexpr qint64 kFirstRowsPage = 32;

// Flips every byte of a stretch inside the page halfway through the rows' pages; gives that
// page's index.
inline qint64 damageMiddlePage(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        throw std::runtime_error("the database file cannot be opened");
    const qint64 pages = file.size() / kPageSize;
    if (pages < kFirstRowsPage + 16 || file.size() % kPageSize != 0)
        throw std::runtime_error("the database file holds too few rows' pages");
    const qint64 page = kFirstRowsPage + (pages - kFirstRowsPage) / 2;
    file.seek(page * kPageSize + 512);
    QByteArray bytes = file.read(64);
    for (char& byte : bytes)
        byte = char(~byte);
    file.seek(page * kPageSize + 512);
    file.write(bytes);
    file.close();
    return page;
}

} // namespace bervasto::test
