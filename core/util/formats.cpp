#include "core/util/formats.h"

#include <QRegularExpression>

#include <cmath>

namespace bervasto {

namespace {

constexpr char16_t kArabicZero = u'\u0660';
const QString kArabicComma = QStringLiteral("\u060C");
const QString kPoundSuffix = QStringLiteral(" ج.م");

} // namespace

QString toArabicDigits(QStringView text)
{
    QString out = text.toString();
    for (QChar& ch : out) {
        const char16_t c = ch.unicode();
        if (c >= u'0' && c <= u'9')
            ch = QChar(static_cast<char16_t>(kArabicZero + (c - u'0')));
    }
    return out;
}

QString arabicNumber(qint64 value)
{
    return toArabicDigits(QString::number(value));
}

QString moneyText(double amount)
{
    double remainder = std::fmod(amount, 1.0);
    if (remainder < 0)
        remainder += 1.0;
    QString digits;
    if (!std::isfinite(amount))
        return QStringLiteral("—"); // never "nan" or "inf": no amount can be shown
    if (amount == 0.0)
        digits = QStringLiteral("0"); // also for -0.0, which would print as "-0"
    else if (remainder == 0.0)
        digits = QString::number(amount, 'f', 0);
    else
        digits = QString::number(amount, 'f', 2);
    // A small negative amount rounds to zero: no sign before nothing ("-0.00").
    if (digits == QLatin1String("-0.00"))
        digits = QStringLiteral("0.00");
    return toArabicDigits(digits) + kPoundSuffix;
}

std::optional<double> parseAmount(QStringView text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?$"));
    const QString trimmed = text.trimmed().toString();
    if (!pattern.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString amountInputHint(QStringView text)
{
    if (text.trimmed().isEmpty() || parseAmount(text))
        return {};
    // Arabic-Indic and Eastern Arabic-Indic digits, which the keyboard gives in Arabic.
    static const QRegularExpression arabicDigits(QStringLiteral("[\\x{0660}-\\x{0669}\\x{06F0}-\\x{06F9}]"));
    if (arabicDigits.match(text.toString()).hasMatch())
        return QStringLiteral("اكتب المبلغ بالأرقام 0 إلى 9، مثل 350");
    return QStringLiteral("المبلغ غير صحيح، اكتب رقمًا مثل 350");
}

QString plainAmountText(double amount)
{
    if (!std::isfinite(amount))
        return {};
    if (std::fmod(amount, 1.0) == 0.0)
        return amount == 0.0 ? QStringLiteral("0") : QString::number(amount, 'f', 0);
    return QString::number(amount, 'g', QLocale::FloatingPointShortest);
}

ArabicDateFormatter::ArabicDateFormatter(bool use24HourClock)
    : names_(QLocale::Arabic, QLocale::Egypt)
    , use24Hour_(use24HourClock)
{
}

QString ArabicDateFormatter::monthName(int month) const
{
    return names_.monthName(month, QLocale::LongFormat);
}

QString ArabicDateFormatter::weekdayName(int dayOfWeek) const
{
    return names_.dayName(dayOfWeek, QLocale::LongFormat);
}

QString ArabicDateFormatter::weekdayNarrow(int dayOfWeek) const
{
    return names_.dayName(dayOfWeek, QLocale::NarrowFormat);
}

QString ArabicDateFormatter::dayMonth(QDate date) const
{
    if (!date.isValid())
        return {};
    return arabicNumber(date.day()) + u' ' + monthName(date.month());
}

QString ArabicDateFormatter::mediumDate(QDate date) const
{
    if (!date.isValid())
        return {};
    return weekdayName(date.dayOfWeek()) + kArabicComma + u' ' + dayMonth(date);
}

QString ArabicDateFormatter::fullDate(QDate date) const
{
    if (!date.isValid())
        return {};
    return mediumDate(date) + u' ' + arabicNumber(date.year());
}

QString ArabicDateFormatter::monthYear(QDate date) const
{
    if (!date.isValid())
        return {};
    return monthName(date.month()) + u' ' + arabicNumber(date.year());
}

QString ArabicDateFormatter::numericDate(QDate date) const
{
    if (!date.isValid())
        return {};
    return arabicNumber(date.day()) + u'/' + arabicNumber(date.month()) + u'/' + arabicNumber(date.year());
}

QString ArabicDateFormatter::timeOfDay(QTime time) const
{
    if (!time.isValid())
        return {};
    const QString minute = QStringLiteral("%1").arg(time.minute(), 2, 10, QLatin1Char('0'));
    if (use24Hour_) {
        const QString hour = QStringLiteral("%1").arg(time.hour(), 2, 10, QLatin1Char('0'));
        return toArabicDigits(QString(hour + u':' + minute));
    }
    const int hourOfPeriod = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    const QString period = time.hour() < 12 ? names_.amText() : names_.pmText();
    return toArabicDigits(QString(QString::number(hourOfPeriod) + u':' + minute)) + u' ' + period;
}

bool ArabicDateFormatter::systemUses24HourClock()
{
    const QString format = QLocale::system().timeFormat(QLocale::ShortFormat);
    return !format.contains(u'a', Qt::CaseInsensitive);
}

} // namespace bervasto
