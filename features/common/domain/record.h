#pragma once

// Records: the immutable values every feature keeps. A record lists its fields once, in
// declaration order, as an X-macro of (type, name); BERVASTO_RECORD turns that list into
//
//   - the public fields (no setters: an edit makes a changed copy),
//   - `Changes` and `copyWith(changes)`: a field not named keeps its value, an optional field may be
//     given as `absent`:  c.copyWith({.subject = absent, .isStarred = true})
//     (name the fields in declaration order, as C++ wants of designated initialisers),
//   - `==` over every field in order, `qHash` over the type and every field,
//   - `toString()`: "LegalCase(id: ..., court: Court.firstInstance, ..., isStarred: false)",
//   - the mapping to and from the table whose row and companion have fields of the same names:
//     `fromRow(row)`, `writeTo(companion)` (every field present, so an absent optional field
//     writes NULL), and for chosen-column selects `columnsOf(table)` with `fromResult(result, table)`.
//
//   #define BERVASTO_NOTE_FIELDS(F) F(QString, id) F(std::optional<QString>, text) F(bool, isStarred)
//   struct Note {
//       BERVASTO_RECORD(Note, BERVASTO_NOTE_FIELDS)
//       static Note create(); // id from newUuid(), the type's defaults
//   };

#include "core/db/columns.h"
#include "core/db/enums.h"

#include <QByteArray>
#include <QDateTime>
#include <QHashFunctions>
#include <QLatin1StringView>
#include <QList>
#include <QString>

#include <concepts>
#include <optional>
#include <type_traits>
#include <utility>

namespace bervasto {

// Given for an optional field in `Changes`: the copy has no value there.
struct Absent {
    explicit constexpr Absent() = default;
};
inline constexpr Absent absent {};

template <typename T> inline constexpr bool isOptionalField = false;
template <typename U> inline constexpr bool isOptionalField<std::optional<U>> = true;

// One field of a changed copy: not given (the copy keeps the value), or given.
template <typename T> class Change {
public:
    Change() = default;
    template <typename U>
    requires(!std::same_as<std::remove_cvref_t<U>,
                 Change> && !std::same_as<std::remove_cvref_t<U>, Absent> && std::constructible_from<T, U&&>)
        Change(U&& value)
        : value_(std::in_place, std::forward<U>(value))
    {
    }
    Change(Absent) requires isOptionalField<T> : value_(std::in_place) { }

    bool given() const { return value_.has_value(); }
    void applyTo(T& field) const
    {
        if (value_)
            field = *value_;
    }

private:
    std::optional<T> value_;
};

namespace recordfield {

// Text forms of field values, for diagnostics.
inline QString text(const QString& value)
{
    return value;
}
inline QString text(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
inline QString text(qint64 value)
{
    return QString::number(value);
}
inline QString text(int value)
{
    return QString::number(value);
}
inline QString text(double value)
{
    return detail::doubleText(value);
}
inline QString text(const QDateTime& value)
{
    return detail::dateTimeText(value);
}
inline QString text(const QByteArray& value)
{
    return detail::bytesText(value);
}
template <StoredEnum E> QString text(E value)
{
    return enumText(value);
}
template <typename R>
requires requires(const R& r)
{
    {
        r.toString()
        } -> std::convertible_to<QString>;
}
QString text(const R& record)
{
    return record.toString();
}
template <typename T> QString text(const std::optional<T>& value)
{
    return value ? text(*value) : QStringLiteral("null");
}

inline size_t hash(const QString& value)
{
    return ::qHash(value);
}
inline size_t hash(bool value)
{
    return ::qHash(value);
}
inline size_t hash(qint64 value)
{
    return ::qHash(value);
}
inline size_t hash(int value)
{
    return ::qHash(value);
}
inline size_t hash(double value)
{
    return ::qHash(value);
}
inline size_t hash(const QDateTime& value)
{
    return ::qHash(value.isValid() ? value.toMSecsSinceEpoch() : qint64(0));
}
inline size_t hash(const QByteArray& value)
{
    return ::qHash(value);
}
template <StoredEnum E> size_t hash(E value)
{
    return ::qHash(enumIndex(value));
}
template <typename R>
requires requires(const R& r)
{
    {
        qHash(r)
        } -> std::convertible_to<size_t>;
} &&(!std::is_arithmetic_v<R>)&&(!std::is_enum_v<R>)size_t hash(const R& record)
{
    return qHash(record);
}
template <typename T> size_t hash(const std::optional<T>& value)
{
    return value ? hash(*value) : size_t(0x6e756c6c);
}

inline void append(QString& out, bool& first, const char* name, const QString& value)
{
    if (!first)
        out += QStringLiteral(", ");
    first = false;
    out += QLatin1StringView(name);
    out += QStringLiteral(": ");
    out += value;
}

// A record field from a chosen-column result (always optional there): a required field takes
// the value, which its NOT NULL column always has.
template <typename Field, typename Read> Field fromRead(Read&& read)
{
    if constexpr (isOptionalField<Field>)
        return Field(std::forward<Read>(read));
    else
        return Field(std::forward<Read>(read).value());
}

} // namespace recordfield

#define BERVASTO_RECORD_FIELD(T, name) T name {};
#define BERVASTO_RECORD_CHANGE(T, name) ::bervasto::Change<T> name {};
#define BERVASTO_RECORD_APPLY(T, name) changes.name.applyTo(copy.name);
#define BERVASTO_RECORD_TEXT(T, name)                                                                                  \
    ::bervasto::recordfield::append(recordText_, firstField_, #name, ::bervasto::recordfield::text(name));
#define BERVASTO_RECORD_HASH(T, name)                                                                                  \
    seed = ::bervasto::detail::hashCombine(seed, ::bervasto::recordfield::hash(record.name));
#define BERVASTO_RECORD_FROM_ROW(T, name) .name = std::forward<Row>(row).name,
#define BERVASTO_RECORD_WRITE(T, name) companion.name = name;
#define BERVASTO_RECORD_COLUMN(T, name) &table.name,
#define BERVASTO_RECORD_FROM_RESULT(T, name) .name = ::bervasto::recordfield::fromRead<T>(result.read(table.name)),

// The members of a record type; see the top of this file.
#define BERVASTO_RECORD(Type, FIELDS)                                                                                  \
    FIELDS(BERVASTO_RECORD_FIELD)                                                                                      \
                                                                                                                       \
    struct Changes {                                                                                                   \
        FIELDS(BERVASTO_RECORD_CHANGE)                                                                                 \
    };                                                                                                                 \
    Type copyWith(const Changes& changes) const                                                                        \
    {                                                                                                                  \
        Type copy = *this;                                                                                             \
        FIELDS(BERVASTO_RECORD_APPLY)                                                                                  \
        return copy;                                                                                                   \
    }                                                                                                                  \
                                                                                                                       \
    QString toString() const                                                                                           \
    {                                                                                                                  \
        QString recordText_ = QStringLiteral(#Type "(");                                                               \
        bool firstField_ = true;                                                                                       \
        FIELDS(BERVASTO_RECORD_TEXT)                                                                                   \
        recordText_ += u')';                                                                                           \
        return recordText_;                                                                                            \
    }                                                                                                                  \
    friend bool operator==(const Type&, const Type&) = default;                                                        \
    friend size_t qHash(const Type& record, size_t seed = 0)                                                           \
    {                                                                                                                  \
        seed = ::bervasto::detail::hashCombine(seed, ::qHash(QLatin1StringView(#Type)));                               \
        FIELDS(BERVASTO_RECORD_HASH)                                                                                   \
        return seed;                                                                                                   \
    }                                                                                                                  \
                                                                                                                       \
    /* From a row given as an rvalue, the fields are moved. */                                                         \
    template <typename Row> static Type fromRow(Row&& row)                                                             \
    {                                                                                                                  \
        return Type { FIELDS(BERVASTO_RECORD_FROM_ROW) };                                                              \
    }                                                                                                                  \
    template <typename Companion> void writeTo(Companion& companion) const                                             \
    {                                                                                                                  \
        FIELDS(BERVASTO_RECORD_WRITE)                                                                                  \
    }                                                                                                                  \
    template <typename Table> static QList<const ::bervasto::ColumnBase*> columnsOf(const Table& table)                \
    {                                                                                                                  \
        return { FIELDS(BERVASTO_RECORD_COLUMN) };                                                                     \
    }                                                                                                                  \
    template <typename Result, typename Table> static Type fromResult(const Result& result, const Table& table)        \
    {                                                                                                                  \
        return Type { FIELDS(BERVASTO_RECORD_FROM_RESULT) };                                                           \
    }

} // namespace bervasto
