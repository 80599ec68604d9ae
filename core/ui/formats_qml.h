#pragma once

#include "core/util/formats.h"

#include <QDateTime>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace bervasto {

// The display formats for QML: `Formats.money(12.5)`, `Formats.mediumDate(date)`, ...
class UiFormats : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Formats)
    QML_SINGLETON
    Q_PROPERTY(bool use24HourClock READ use24HourClock WRITE setUse24HourClock NOTIFY use24HourClockChanged)

public:
    explicit UiFormats(QObject* parent = nullptr);

    bool use24HourClock() const { return dates_.use24HourClock(); }
    void setUse24HourClock(bool value);

    Q_INVOKABLE QString toArabicDigits(const QString& text) const;
    Q_INVOKABLE QString arabicNumber(qint64 value) const;
    Q_INVOKABLE QString money(double amount) const;
    // The amount as a number, or null when the text is no amount.
    Q_INVOKABLE QVariant parseAmount(const QString& text) const;
    // Why an amount field refuses its text, or "".
    Q_INVOKABLE QString amountHint(const QString& text) const { return amountInputHint(text); }

    // Dates take a JavaScript Date (local time); anything else gives "".
    Q_INVOKABLE QString mediumDate(const QVariant& dateTime) const;
    Q_INVOKABLE QString fullDate(const QVariant& dateTime) const;
    Q_INVOKABLE QString timeOfDay(const QVariant& dateTime) const;
    Q_INVOKABLE QString numericDate(const QVariant& dateTime) const;
    Q_INVOKABLE QString monthYear(const QVariant& dateTime) const;
    Q_INVOKABLE QString dayMonth(const QVariant& dateTime) const;
    Q_INVOKABLE QString monthName(int month) const;
    // The first moment of a local day, for `new Date(year, month, day)`: month 0-11 and a day that
    // may run over, as Date takes them. A day a clock change starts at midnight begins later, where
    // Date would give the evening before.
    Q_INVOKABLE QDateTime dayStart(int year, int month, int day) const;
    // dayOfWeek: 1 = Monday ... 7 = Sunday; JavaScript's getDay() 0 = Sunday is accepted as 7.
    Q_INVOKABLE QString weekdayName(int dayOfWeek) const;
    Q_INVOKABLE QString weekdayNarrow(int dayOfWeek) const;

signals:
    void use24HourClockChanged();

private:
    ArabicDateFormatter dates_;
};

} // namespace bervasto
