#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <QTime>

#include <optional>

namespace bervasto {

// Every ASCII digit 0-9 replaced by the Arabic-Indic digit of the same value; every other character
// (signs, separators, letters, digits that are already Arabic-Indic) stays as it is.
QString toArabicDigits(QStringView text);

// Plain decimal form (no grouping, leading "-" when negative) in Arabic-Indic digits.
QString arabicNumber(qint64 value);

// An amount as shown: whole amounts without decimals, others with exactly two, "." as decimal sign,
// no grouping, Arabic-Indic digits, then " ج.م". A non-finite value (which no stored amount can
// be) shows as "—".
QString moneyText(double amount);

// A typed amount: an optional sign, ASCII digits with an optional "." and fraction, an optional
// exponent, surrounding blanks ignored. Anything else (Arabic-Indic digits, "inf", "nan", a value
// that overflows to infinity) is no amount.
std::optional<double> parseAmount(QStringView text);
// Why an amount field refuses what it holds, said beside it; "" while it is empty or an amount.
QString amountInputHint(QStringView text);

// A typed text as stored: trimmed, absent when nothing is left.
inline std::optional<QString> trimmedOrAbsent(const QString& text)
{
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// An amount as an edit field holds it: whole amounts without a point ("1500", "-20"), others in
// the shortest text that reads back as the same number ("1500.5", "0.1"); ASCII digits, no
// grouping, no currency.
QString plainAmountText(double amount);

// The Arabic date and time texts of the screens and the PDFs. Month and day names come from the
// Arabic (Egypt) locale; the numbers are written with the C locale and then turned to Arabic-Indic
// digits, so no locale separators slip in. Date-times are shown in local time.
class ArabicDateFormatter {
public:
    explicit ArabicDateFormatter(bool use24HourClock = false);

    bool use24HourClock() const { return use24Hour_; }

    // Weekday, day and month name, no year: "الثلاثاء، ٧ مايو".
    QString mediumDate(QDate date) const;
    // Weekday, day, month name and year: "الثلاثاء، ٧ مايو ٢٠٢٤".
    QString fullDate(QDate date) const;
    // Hours and minutes: "٩:٠٥ م" on the 12-hour clock, "٢١:٠٥" on the 24-hour clock.
    QString timeOfDay(QTime time) const;
    // Day/month/year without leading zeros, as the printed reports write it: "١٤/٣/٢٠٢٥".
    QString numericDate(QDate date) const;
    // Month name and year: "مايو ٢٠٢٤".
    QString monthYear(QDate date) const;
    // Day and month name: "٧ مايو".
    QString dayMonth(QDate date) const;

    QString monthName(int month) const;
    // dayOfWeek as in QDate (1 = Monday ... 7 = Sunday).
    QString weekdayName(int dayOfWeek) const;
    // One-letter weekday heading of a month grid.
    QString weekdayNarrow(int dayOfWeek) const;

    QString mediumDate(const QDateTime& dateTime) const { return mediumDate(dateTime.toLocalTime().date()); }
    QString fullDate(const QDateTime& dateTime) const { return fullDate(dateTime.toLocalTime().date()); }
    QString timeOfDay(const QDateTime& dateTime) const { return timeOfDay(dateTime.toLocalTime().time()); }
    QString numericDate(const QDateTime& dateTime) const { return numericDate(dateTime.toLocalTime().date()); }

    // Whether the system's own time format uses a 12-hour clock.
    static bool systemUses24HourClock();

private:
    QLocale names_;
    bool use24Hour_;
};

} // namespace bervasto
