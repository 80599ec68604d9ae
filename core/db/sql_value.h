#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <concepts>
#include <cstddef>
#include <variant>

namespace bervasto {

// One SQLite value: NULL, a whole number, a real number, a text or a byte string.
class SqlValue {
public:
    enum class Type { null, integer, real, text, blob };

    SqlValue() = default;
    SqlValue(std::nullptr_t) { }
    SqlValue(bool value)
        : data_(qint64(value ? 1 : 0))
    {
    }
    template <std::integral I>
    requires(!std::same_as<I, bool>) SqlValue(I value)
        : data_(static_cast<qint64>(value))
    {
    }
    SqlValue(double value)
        : data_(value)
    {
    }
    SqlValue(QString value)
        : data_(std::move(value))
    {
    }
    SqlValue(const char16_t* value)
        : data_(QString::fromUtf16(value))
    {
    }
    SqlValue(QLatin1StringView value)
        : data_(QString(value))
    {
    }
    // A byte string, stored as a BLOB. An empty one stays an empty BLOB, never NULL.
    SqlValue(QByteArray value)
        : data_(value.isNull() ? QByteArray("") : std::move(value))
    {
    }

    // Plain C strings are ambiguous (text or bytes?): say which with QString or QByteArray.
    SqlValue(const char*) = delete;

    // Null, booleans, whole and real numbers, texts and byte strings; anything else (a list of
    // numbers included) throws InvalidArgumentException.
    static SqlValue fromVariant(const QVariant& value);
    // NULL becomes an invalid QVariant; the others their Qt type (qint64, double, QString, QByteArray).
    QVariant toVariant() const;

    Type type() const { return static_cast<Type>(data_.index()); }
    bool isNull() const { return type() == Type::null; }

    // The stored value of that type; calling one of these for another type is a programming error.
    qint64 integer() const { return std::get<qint64>(data_); }
    double real() const { return std::get<double>(data_); }
    const QString& text() const { return std::get<QString>(data_); }
    const QByteArray& blob() const { return std::get<QByteArray>(data_); }

    // A short description for tests and debugging: text and blob contents are included.
    QString debugText() const;

    friend bool operator==(const SqlValue&, const SqlValue&) = default;

private:
    std::variant<std::monostate, qint64, double, QString, QByteArray> data_;
};

// One result row by column name.
using SqlRow = QMap<QString, SqlValue>;

} // namespace bervasto
