#include "core/ui/formats_qml.h"

namespace bervasto {

namespace {

QDateTime localDateTime(const QVariant& value)
{
    if (!value.canConvert<QDateTime>())
        return {};
    return value.toDateTime().toLocalTime();
}

} // namespace

UiFormats::UiFormats(QObject* parent)
    : QObject(parent)
    , dates_(ArabicDateFormatter::systemUses24HourClock())
{
}

void UiFormats::setUse24HourClock(bool value)
{
    if (value == dates_.use24HourClock())
        return;
    dates_ = ArabicDateFormatter(value);
    emit use24HourClockChanged();
}

QString UiFormats::toArabicDigits(const QString& text) const
{
    return bervasto::toArabicDigits(text);
}

QString UiFormats::arabicNumber(qint64 value) const
{
    return bervasto::arabicNumber(value);
}

QString UiFormats::money(double amount) const
{
    return moneyText(amount);
}

QVariant UiFormats::parseAmount(const QString& text) const
{
    const std::optional<double> value = bervasto::parseAmount(text);
    return value ? QVariant(*value) : QVariant::fromValue(nullptr);
}

QString UiFormats::mediumDate(const QVariant& value) const
{
    return dates_.mediumDate(localDateTime(value));
}

QString UiFormats::fullDate(const QVariant& value) const
{
    return dates_.fullDate(localDateTime(value));
}

QString UiFormats::timeOfDay(const QVariant& value) const
{
    return dates_.timeOfDay(localDateTime(value));
}

QString UiFormats::numericDate(const QVariant& value) const
{
    return dates_.numericDate(localDateTime(value));
}

QDateTime UiFormats::dayStart(int year, int month, int day) const
{
    const int years = month >= 0 ? month / 12 : -((11 - month) / 12);
    const QDate first(year + years, month - years * 12 + 1, 1);
    return first.addDays(day - 1).startOfDay();
}

QString UiFormats::monthYear(const QVariant& value) const
{
    return dates_.monthYear(localDateTime(value).date());
}

QString UiFormats::dayMonth(const QVariant& value) const
{
    return dates_.dayMonth(localDateTime(value).date());
}

QString UiFormats::monthName(int month) const
{
    return dates_.monthName(month);
}

QString UiFormats::weekdayName(int dayOfWeek) const
{
    return dates_.weekdayName(dayOfWeek == 0 ? 7 : dayOfWeek);
}

QString UiFormats::weekdayNarrow(int dayOfWeek) const
{
    return dates_.weekdayNarrow(dayOfWeek == 0 ? 7 : dayOfWeek);
}

} // namespace bervasto

#include "moc_formats_qml.cpp"
