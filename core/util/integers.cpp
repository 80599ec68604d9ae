#include "core/util/integers.h"

#include "bervasto/base/errors.h"

#include <limits>

namespace bervasto {

qint64 parseInt64(QStringView text)
{
    const auto fail = [&] { throw FormatException(QStringLiteral("Invalid integer: ") + text.toString()); };
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size())
        fail();
    // Accumulate as a negative number so that the minimum value parses too.
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            fail();
        const int digit = c - u'0';
        if (value < (min + digit) / 10)
            fail();
        value = value * 10 - digit;
    }
    if (!negative) {
        if (value == min)
            fail();
        value = -value;
    }
    return value;
}

} // namespace bervasto
