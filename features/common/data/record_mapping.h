#pragma once

// The mapping between a record and its table, field by field by name: a record's field takes the
// row's field of the same name, and writes the companion's. Records of a table have every column
// but the sync columns and a file's bytes (features/common/domain/record.h).

#include "core/db/app_database.h"
#include "features/common/domain/record.h"

#include <QList>

#include <type_traits>
#include <utility>

namespace bervasto {

namespace detail {
// A record field from a chosen-column result (always optional there): a required field takes the
// value, which its NOT NULL column should always have; without one the row cannot be read.
template <typename Field, typename Read> Field fromRead(Read&& read)
{
    if constexpr (isOptionalField<Field>) {
        return Field(std::forward<Read>(read));
    } else {
        if (!read)
            throw MissingValueException(QStringLiteral("A required column holds NULL"));
        return Field(*std::forward<Read>(read));
    }
}
} // namespace detail

// The record of a row; from a row given as an rvalue, the fields are moved.
template <typename Record, typename Row> Record recordFromRow(Row&& row)
{
    Record record;
    Record::zipFields(record, row, [](const char*, auto& field, auto& value) {
        if constexpr (std::is_rvalue_reference_v<Row&&>)
            field = std::move(value);
        else
            field = value;
    });
    return record;
}

// Every field of the record into the companion, present: an absent optional field writes NULL.
template <typename Record, typename Companion> void writeRecord(const Record& record, Companion& companion)
{
    Record::zipFields(record, companion, [](const char*, const auto& field, auto& value) { value = field; });
}

// The record's columns of the table, for a select of those columns only.
template <typename Record, TableClass Table> QList<const ColumnBase*> recordColumns(const Table& table)
{
    QList<const ColumnBase*> columns;
    Record::zipFields(
        Record {}, table, [&columns](const char*, const auto&, const auto& column) { columns.append(&column); });
    return columns;
}

// The record of a chosen-columns result row, read with the table's columns.
template <typename Record, TableClass Table> Record recordFromResult(const TypedResult& result, const Table& table)
{
    Record record;
    Record::zipFields(record, table, [&result](const char*, auto& field, const auto& column) {
        field = detail::fromRead<std::remove_cvref_t<decltype(field)>>(result.read(column));
    });
    return record;
}

} // namespace bervasto
