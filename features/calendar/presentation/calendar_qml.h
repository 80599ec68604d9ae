#pragma once

// The QML elements of Bervasto.Calendar. Days cross into QML as "yyyy-MM-dd" texts: a script
// date would carry a time and a zone.

#include "core/di/qml/qml_elements.h"

#include <QList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;

namespace bervasto {

// How many marker dots each day of the shown month shows (at most four), following the live
// lists: monthDots[d - 1] for day d. `month` counts from 0, as a script date's does.
class CalendarMarkers : public bervasto::di::QmlHandle {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int year READ year WRITE setYear NOTIFY shownMonthChanged)
    Q_PROPERTY(int month READ month WRITE setMonth NOTIFY shownMonthChanged)
    Q_PROPERTY(QList<int> monthDots READ monthDots NOTIFY monthDotsChanged)

public:
    explicit CalendarMarkers(QObject* parent = nullptr);

    int year() const { return year_; }
    void setYear(int year);
    int month() const { return month_; }
    void setMonth(int month);
    QList<int> monthDots() const;

signals:
    void shownMonthChanged();
    void monthDotsChanged();

protected:
    std::shared_ptr<di::HandleSource> makeSource(di::ProviderContainer& container) override;

private:
    int year_ = 0;
    int month_ = 0;
};

// One day's sessions and tasks: rows kind ("session", "task"), recordId, caseId, title, subtitle,
// done. `remove` soft-deletes one, without waiting.
class CalendarDayEvents : public bervasto::di::QmlListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString day READ day WRITE setDay NOTIFY dayChanged)

public:
    QString day() const { return day_; }
    void setDay(const QString& day);
    Q_INVOKABLE void remove(const QString& kind, const QString& id);

signals:
    void dayChanged();

protected:
    bool hasInputs() const override { return true; }
    std::unique_ptr<di::ListSource> makeSource(di::ProviderContainer& container) override;

private:
    QString day_;
    di::ProviderContainer* container_ = nullptr;
};

void setUpCalendarFeature(QQmlEngine& engine);

} // namespace bervasto
