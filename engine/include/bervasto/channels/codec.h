#pragma once

#include "bervasto/base/errors.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace bervasto::channels {

// The one value encoding of every channel. A value is null, a boolean, a 64-bit integer, a double,
// a text, a byte string, a list of values or a map from texts to values. Each value starts with a
// tag byte; lengths are unsigned LEB128 numbers; integers and doubles are 8 bytes little endian;
// texts are UTF-8.
//
//   0 null   1 true   2 false   3 int64   4 double   5 text   6 bytes   7 list   8 map
//
// In C++ the values are QVariant: invalid (null), bool, any integer type (decoded as qint64),
// double or float (decoded as double), QString, QByteArray, QVariantList or QStringList (decoded as
// QVariantList), QVariantMap or QVariantHash (decoded as QVariantMap).
namespace tag {
inline constexpr char null = 0;
inline constexpr char trueValue = 1;
inline constexpr char falseValue = 2;
inline constexpr char int64 = 3;
inline constexpr char float64 = 4;
inline constexpr char text = 5;
inline constexpr char bytes = 6;
inline constexpr char list = 7;
inline constexpr char map = 8;
} // namespace tag

// Nesting of lists and maps deeper than this is refused on both ends.
inline constexpr int maxCodecDepth = 64;

// A value that cannot be encoded, or bytes that are not a well-formed encoding.
class CodecException : public AppException {
public:
    using AppException::AppException;
};

QByteArray encodeValue(const QVariant& value);
QVariant decodeValue(const QByteArray& bytes);

// Appends one value / reads one value at `offset`, moving it past the value.
void appendValue(QByteArray& out, const QVariant& value);
QVariant readValue(const QByteArray& bytes, qsizetype& offset);

} // namespace bervasto::channels
