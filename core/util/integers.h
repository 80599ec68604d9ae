#pragma once

#include <QString>
#include <QStringView>

namespace bervasto {

// Strict decimal parse of a signed 64-bit integer: an optional "+" or "-", then ASCII digits only,
// nothing before or after. Anything else, or a value out of range, throws FormatException
// "Invalid integer: " + text.
qint64 parseInt64(QStringView text);

} // namespace bervasto
