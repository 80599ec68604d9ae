#pragma once

// The diagnostic text forms of stored values, shared by rows, companions and records.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstddef>

namespace bervasto::detail {

// "1500.0", "12.5", "NaN", "Infinity"
QString doubleText(double value);
// Local time, "yyyy-MM-dd HH:mm:ss.zzz"; "null" for an invalid date-time.
QString dateTimeText(const QDateTime& value);
// "[1, 2, 3]"
QString bytesText(const QByteArray& value);

inline size_t hashCombine(size_t seed, size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

} // namespace bervasto::detail
