#include "core/util/text_forms.h"

#include <QLocale>

#include <cmath>

namespace bervasto::detail {

QString doubleText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

QString dateTimeText(const QDateTime& value)
{
    if (!value.isValid())
        return QStringLiteral("null");
    return value.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QString bytesText(const QByteArray& value)
{
    QString text = QStringLiteral("[");
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (i)
            text += QStringLiteral(", ");
        text += QString::number(static_cast<unsigned char>(value[i]));
    }
    text += u']';
    return text;
}

} // namespace bervasto::detail
