#pragma once

// A stored row read back as the database holds it, for Qt Quick tests that check what a screen
// wrote: column by column, NULL as null.

#include "core/db/app_database.h"
#include "core/db/sql_value.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariantMap>
#include <QtTest/QTest>

#include <memory>
#include <optional>

namespace bervasto::test {

namespace detail {
inline QCoro::Task<void> readStoredRow(
    std::shared_ptr<AppDatabase> database, QString table, QString id, std::shared_ptr<std::optional<QVariantMap>> out)
{
    QVariantMap row;
    try {
        // No temporaries inside co_await expressions (g++ 12: docs/coroutines.md).
        QString sql = QStringLiteral("SELECT * FROM %1 WHERE id = ?;").arg(quoteIdentifier(table));
        QList<SqlValue> args { SqlValue(id) };
        QCoro::Task<QList<SqlRow>> reading = database->directSelect(std::move(sql), std::move(args));
        const QList<SqlRow> rows = co_await reading;
        if (!rows.isEmpty())
            for (auto it = rows.front().cbegin(); it != rows.front().cend(); ++it)
                row.insert(it.key(), it->isNull() ? QVariant::fromValue(nullptr) : it->toVariant());
    } catch (...) {
        row.clear();
    }
    *out = row;
}
} // namespace detail

// Empty when no row has the id (or the read failed).
inline QVariantMap storedRow(std::shared_ptr<AppDatabase> database, const QString& table, const QString& id)
{
    auto out = std::make_shared<std::optional<QVariantMap>>();
    const QCoro::Task<void> reading = detail::readStoredRow(std::move(database), table, id, out);
    if (!QTest::qWaitFor([&] { return out->has_value(); }, 5000))
        return {};
    return out->value_or(QVariantMap());
}

} // namespace bervasto::test
