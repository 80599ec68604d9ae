#pragma once

// Records: the immutable values every feature keeps. A record of a table takes its fields from
// the table's declaration (core/db/table_declarations.h), so a column is written down once:
//
//   struct Payment {
//       BERVASTO_TABLE_RECORD(Payment, BERVASTO_COLUMNS_PAYMENTS)
//       static Payment create(QString caseId, double amount); // id from newUuid(), the defaults
//   };
//
// Its fields are `id`, the table's NOT NULL columns, then its nullable ones (each group in the
// table's order, a nullable column as std::optional), then `isStarred`; `updated_at`, `device_id`
// and `is_deleted` belong to the row only, and a file's `bytes` never enter a record (they are
// read on demand). BERVASTO_TABLE_RECORD_UNSTARRED leaves out `isStarred` as well.
// A record that is no table's lists its fields as an X-macro of (type, name) instead:
//
//   #define BERVASTO_NOTE_FIELDS(F) F(QString, id) F(std::optional<QString>, text)
//   struct Note {
//       BERVASTO_RECORD(Note, BERVASTO_NOTE_FIELDS)
//   };
//
// Either way the record gets
//   - the public fields (no setters: an edit makes a changed copy),
//   - `Changes` and `copyWith(changes)`: a field not named keeps its value, an optional field may be
//     given as `absent`:  c.copyWith({.subject = absent, .isStarred = true})
//     (name the fields in declaration order, as C++ wants of designated initialisers),
//   - `==` over every field in order, `qHash` over the type and every field,
//   - `toString()`: "LegalCase(id: ..., court: Court.firstInstance, ..., isStarred: false)",
//   - `zipFields(a, b, fn)`: fn(name, a.field, b.field) for every field in declaration order, where
//     b is anything with members of the same names. The data layer maps rows, companions and
//     chosen columns with it (features/common/data/record_mapping.h); the domain knows no table.

#include "core/db/enums.h"
#include "core/db/table_declarations.h"
#include "core/util/text_forms.h"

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
        Change(U&& value) // NOLINT(bugprone-forwarding-reference-overload): the constraint excludes Change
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

// The record field of a declared column kind, by the column's nullability:
// recordkind::TextType::Nullable is std::optional<QString>.
namespace recordkind {
template <typename T> struct Kind {
    using NotNull = T;
    using NotNullDefaultFalse = T;
    using Nullable = std::optional<T>;
};
struct TextType : Kind<QString> { };
struct BoolType : Kind<bool> { };
struct IntType : Kind<qint64> { };
struct RealType : Kind<double> { };
struct DateTimeType : Kind<QDateTime> { };
struct BlobType : Kind<QByteArray> { };
template <StoredEnum E> struct EnumType : Kind<E> {
};
} // namespace recordkind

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

} // namespace recordfield

// --- The field operations, each given (type, name) ---
#define BERVASTO_RECORD_OP_FIELD(T, name) T name {};
// NOLINTNEXTLINE(bugprone-macro-parentheses): `name` is the member's name, not an expression.
#define BERVASTO_RECORD_OP_CHANGE(T, name) ::bervasto::Change<T> name {};
#define BERVASTO_RECORD_OP_ZIP(T, name) fn(#name, a.name, b.name);

// --- A listed record: FIELDS(F) calls F(type, name) for every field ---
#define BERVASTO_RECORD_EACH_LISTED(FIELDS, OP) FIELDS(BERVASTO_RECORD_OP_##OP)

// --- A table's record: the fields come from COLUMNS(C), C(field, "sql", kind, nullability, insert) ---
#define BERVASTO_RECORD_ARGS(...) __VA_ARGS__
#define BERVASTO_RECORD_NONE(...)
#define BERVASTO_RECORD_SECOND(...) BERVASTO_RECORD_SECOND_I(__VA_ARGS__, )
#define BERVASTO_RECORD_SECOND_I(a, b, ...) b
// The columns no record holds in the table's place: the sync columns (`id` and `isStarred` are
// placed first and last) and a file's bytes.
#define BERVASTO_RECORD_OMITTED_id ~, BERVASTO_RECORD_NONE
#define BERVASTO_RECORD_OMITTED_updatedAt ~, BERVASTO_RECORD_NONE
#define BERVASTO_RECORD_OMITTED_deviceId ~, BERVASTO_RECORD_NONE
#define BERVASTO_RECORD_OMITTED_isDeleted ~, BERVASTO_RECORD_NONE
#define BERVASTO_RECORD_OMITTED_isStarred ~, BERVASTO_RECORD_NONE
#define BERVASTO_RECORD_OMITTED_bytes ~, BERVASTO_RECORD_NONE
#define BERVASTO_RECORD_UNLESS_OMITTED(f) BERVASTO_RECORD_SECOND(BERVASTO_RECORD_OMITTED_##f, BERVASTO_RECORD_ARGS)
// The NOT NULL columns first, then the nullable ones.
#define BERVASTO_RECORD_REQUIRED_NotNull(...) __VA_ARGS__
#define BERVASTO_RECORD_REQUIRED_NotNullDefaultFalse(...) __VA_ARGS__
#define BERVASTO_RECORD_REQUIRED_Nullable(...)
#define BERVASTO_RECORD_OPTIONAL_NotNull(...)
#define BERVASTO_RECORD_OPTIONAL_NotNullDefaultFalse(...)
#define BERVASTO_RECORD_OPTIONAL_Nullable(...) __VA_ARGS__
#define BERVASTO_RECORD_COLUMN(group, OP, f, Ty, N)                                                                    \
    BERVASTO_RECORD_##group##_##N(BERVASTO_RECORD_UNLESS_OMITTED(f)(OP(::bervasto::recordkind::Ty::N, f)))
#define BERVASTO_RECORD_REQUIRED_FIELD(f, s, Ty, N, K)                                                                 \
    BERVASTO_RECORD_COLUMN(REQUIRED, BERVASTO_RECORD_OP_FIELD, f, Ty, N)
#define BERVASTO_RECORD_OPTIONAL_FIELD(f, s, Ty, N, K)                                                                 \
    BERVASTO_RECORD_COLUMN(OPTIONAL, BERVASTO_RECORD_OP_FIELD, f, Ty, N)
#define BERVASTO_RECORD_REQUIRED_CHANGE(f, s, Ty, N, K)                                                                \
    BERVASTO_RECORD_COLUMN(REQUIRED, BERVASTO_RECORD_OP_CHANGE, f, Ty, N)
#define BERVASTO_RECORD_OPTIONAL_CHANGE(f, s, Ty, N, K)                                                                \
    BERVASTO_RECORD_COLUMN(OPTIONAL, BERVASTO_RECORD_OP_CHANGE, f, Ty, N)
#define BERVASTO_RECORD_REQUIRED_ZIP(f, s, Ty, N, K) BERVASTO_RECORD_COLUMN(REQUIRED, BERVASTO_RECORD_OP_ZIP, f, Ty, N)
#define BERVASTO_RECORD_OPTIONAL_ZIP(f, s, Ty, N, K) BERVASTO_RECORD_COLUMN(OPTIONAL, BERVASTO_RECORD_OP_ZIP, f, Ty, N)
#define BERVASTO_RECORD_EACH_UNSTARRED(COLUMNS, OP)                                                                    \
    BERVASTO_RECORD_OP_##OP(QString, id) COLUMNS(BERVASTO_RECORD_REQUIRED_##OP) COLUMNS(BERVASTO_RECORD_OPTIONAL_##OP)
#define BERVASTO_RECORD_EACH_COLUMN(COLUMNS, OP)                                                                       \
    BERVASTO_RECORD_EACH_UNSTARRED(COLUMNS, OP) BERVASTO_RECORD_OP_##OP(bool, isStarred)

// The members of a record type; see the top of this file.
#define BERVASTO_RECORD_MEMBERS(Type, EACH, LIST)                                                                      \
    EACH(LIST, FIELD)                                                                                                  \
                                                                                                                       \
    struct Changes {                                                                                                   \
        EACH(LIST, CHANGE)                                                                                             \
    };                                                                                                                 \
    Type copyWith(const Changes& changes) const                                                                        \
    {                                                                                                                  \
        Type copy = *this;                                                                                             \
        zipFields(copy, changes, [](const char*, auto& field, const auto& change) { change.applyTo(field); });         \
        return copy;                                                                                                   \
    }                                                                                                                  \
                                                                                                                       \
    QString toString() const                                                                                           \
    {                                                                                                                  \
        QString out = QStringLiteral(#Type "(");                                                                       \
        bool first = true;                                                                                             \
        zipFields(*this, *this, [&out, &first](const char* name, const auto& field, const auto&) {                     \
            ::bervasto::recordfield::append(out, first, name, ::bervasto::recordfield::text(field));                   \
        });                                                                                                            \
        out += u')';                                                                                                   \
        return out;                                                                                                    \
    }                                                                                                                  \
    friend bool operator==(const Type&, const Type&) = default;                                                        \
    friend size_t qHash(const Type& record, size_t seed = 0)                                                           \
    {                                                                                                                  \
        seed = ::bervasto::detail::hashCombine(seed, ::qHash(QLatin1StringView(#Type)));                               \
        zipFields(record, record, [&seed](const char*, const auto& field, const auto&) {                               \
            seed = ::bervasto::detail::hashCombine(seed, ::bervasto::recordfield::hash(field));                        \
        });                                                                                                            \
        return seed;                                                                                                   \
    }                                                                                                                  \
                                                                                                                       \
    /* fn(name, a.field, b.field) for every field, in declaration order. */                                            \
    template <typename A, typename B, typename Fn> static void zipFields(A&& a, B&& b, Fn&& fn)                        \
    {                                                                                                                  \
        EACH(LIST, ZIP)                                                                                                \
    }

#define BERVASTO_RECORD(Type, FIELDS) BERVASTO_RECORD_MEMBERS(Type, BERVASTO_RECORD_EACH_LISTED, FIELDS)
#define BERVASTO_TABLE_RECORD(Type, COLUMNS) BERVASTO_RECORD_MEMBERS(Type, BERVASTO_RECORD_EACH_COLUMN, COLUMNS)
#define BERVASTO_TABLE_RECORD_UNSTARRED(Type, COLUMNS)                                                                 \
    BERVASTO_RECORD_MEMBERS(Type, BERVASTO_RECORD_EACH_UNSTARRED, COLUMNS)

} // namespace bervasto
