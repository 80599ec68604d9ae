#pragma once

// Shared pieces of the sync and backup tests: real encrypted databases in a temporary folder, and
// rows and row changes of the cases and documents tables.

#include "features/sync/data/database_sync_store.h"
#include "features/sync/domain/row_change.h"

#include "db/db_test_support.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

namespace bervasto {
inline void PrintTo(const RowChange& change, std::ostream* os)
{
    *os << change.table.toStdString() << '/' << change.id.toStdString() << '@' << change.hlc.toStdString()
        << (change.isDeleted ? " deleted" : "") << " {";
    for (auto it = change.values.cbegin(); it != change.values.cend(); ++it)
        *os << it.key().toStdString() << '=' << it.value().debugText().toStdString() << ' ';
    *os << '}';
}
} // namespace bervasto

namespace bervasto::test {

// A whole cases row as the table holds it.
inline SqlRow caseValues(const QString& id, const QString& hlc, const QString& subject, bool deleted = false)
{
    return {
        { QStringLiteral("id"), id },
        { QStringLiteral("updated_at"), hlc },
        { QStringLiteral("device_id"), hlc.section(u':', 2) },
        { QStringLiteral("is_deleted"), qint64(deleted) },
        { QStringLiteral("is_starred"), qint64(0) },
        { QStringLiteral("court"), QStringLiteral("family") },
        { QStringLiteral("case_type"), QStringLiteral("civil") },
        { QStringLiteral("client_role"), QStringLiteral("plaintiff") },
        { QStringLiteral("status"), QStringLiteral("underReview") },
        { QStringLiteral("subject"), subject },
    };
}

inline RowChange changeOf(const QString& table, SqlRow values)
{
    RowChange change;
    change.table = table;
    const SqlValue id = values.value(QStringLiteral("id"));
    const SqlValue hlc = values.value(QStringLiteral("updated_at"));
    change.id = id.type() == SqlValue::Type::text ? id.text() : QString();
    change.hlc = hlc.type() == SqlValue::Type::text ? hlc.text() : QString();
    change.isDeleted = values.value(QStringLiteral("is_deleted")) == SqlValue(qint64(1));
    change.values = std::move(values);
    return change;
}

inline RowChange caseChange(const QString& id, const QString& hlc, const QString& subject, bool deleted = false)
{
    return changeOf(QStringLiteral("cases"), caseValues(id, hlc, subject, deleted));
}

inline SqlRow documentValues(const QString& id, const QString& hlc, const QByteArray& bytes)
{
    return {
        { QStringLiteral("id"), id },
        { QStringLiteral("updated_at"), hlc },
        { QStringLiteral("device_id"), hlc.section(u':', 2) },
        { QStringLiteral("case_id"), QStringLiteral("k1") },
        { QStringLiteral("file_name"), QStringLiteral("عقد.pdf") },
        { QStringLiteral("size_bytes"), qint64(bytes.size()) },
        { QStringLiteral("bytes"), bytes },
        { QStringLiteral("added_at"), qint64(1700000000) },
    };
}

class SyncTest : public DbTest {
public:
    static constexpr qint64 kNow = 1'741'183'629'123; // 2025-03-05 14:07:09.123 UTC

    // Writes rows as they stand, with their own stamps.
    static void put(AppDatabase& database, const QString& table, const SqlRow& values)
    {
        QStringList names;
        QStringList marks;
        QList<SqlValue> args;
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            names << quoteIdentifier(it.key());
            marks << QStringLiteral("?");
            args << it.value();
        }
        await(database.directStatement(QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3);")
                                           .arg(quoteIdentifier(table), names.join(u','), marks.join(u',')),
            args));
    }

protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db = open();
        store = std::make_shared<DatabaseSyncStore>(db);
        clock = std::make_shared<FakeClock>(kNow);
        hlc = std::make_shared<Hlc>(clock, QStringLiteral("me"));
    }

    void put(const QString& table, const SqlRow& values) const { put(*db, table, values); }

    static std::optional<SqlRow> rowIn(const AppDatabase& database, const QString& table, const QString& id)
    {
        const QList<SqlRow> rows = await(database.directSelect(
            QStringLiteral("SELECT * FROM %1 WHERE id = ?;").arg(quoteIdentifier(table)), { SqlValue(id) }));
        if (rows.isEmpty())
            return std::nullopt;
        return rows.front();
    }
    std::optional<SqlRow> row(const QString& table, const QString& id) const { return rowIn(*db, table, id); }

    static qint64 countIn(const AppDatabase& database, const QString& table)
    {
        return await(database.directSelect(QStringLiteral("SELECT count(*) AS n FROM %1;").arg(quoteIdentifier(table))))
            .front()
            .value(QStringLiteral("n"))
            .integer();
    }

    std::shared_ptr<AppDatabase> db;
    std::shared_ptr<DatabaseSyncStore> store;
    std::shared_ptr<FakeClock> clock;
    std::shared_ptr<Hlc> hlc; // this device's, "me"
};

} // namespace bervasto::test
