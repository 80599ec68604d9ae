/*
 * Backs the calendar screen's QML. CalendarMarkers turns the per-day event counts into one dot
 * count per day of the shown month. CalendarDayEvents shows one day's events as model rows and
 * deletes them through the sessions or tasks controller. Days arrive from QML as ISO texts and are
 * parsed here into QDate.
 */
#include "features/calendar/presentation/calendar_qml.h"

#include "core/di/qml/qml_adaptors.h"
#include "core/navigation/screen_registry.h"
#include "core/ui/keep_qml_module.h"
#include "features/calendar/application/calendar_days.h"
#include "features/common/application/fire_and_forget.h"
#include "features/sessions/application/sessions_controller.h"
#include "features/sessions/application/sessions_providers.h"
#include "features/tasks/application/tasks_controller.h"
#include "features/tasks/application/tasks_providers.h"

#include <QQmlEngine>

BERVASTO_KEEP_QML_MODULE(Bervasto_Calendar);

namespace bervasto {

namespace {

QDate dayOf(const QString& text)
{
    return QDate::fromString(text, Qt::ISODate);
}

} // namespace

CalendarMarkers::CalendarMarkers(QObject* parent)
    : QmlHandle(parent)
{
    // The dots depend on both the counts and the shown month, so both signals lead to
    // monthDotsChanged.
    connect(this, &ProviderHandle::valueChanged, this, &CalendarMarkers::monthDotsChanged);
    connect(this, &CalendarMarkers::shownMonthChanged, this, &CalendarMarkers::monthDotsChanged);
}

void CalendarMarkers::setYear(int year)
{
    // Setting the same value emits nothing, so no needless recount follows.
    if (year_ == year)
        return;
    year_ = year;
    emit shownMonthChanged();
}

void CalendarMarkers::setMonth(int month)
{
    if (month_ == month)
        return;
    month_ = month;
    emit shownMonthChanged();
}

QList<int> CalendarMarkers::monthDots() const
{
    // month_ counts from 0, so year_ 2024 and month_ 1 give 1 February 2024. The starting year_ of
    // 0 gives an invalid date and no dots.
    const QDate first(year_, month_ + 1, 1);
    if (!first.isValid())
        return {};
    const QVariant counts = value();
    const QHash<QDate, int> byDay
        = counts.canConvert<QHash<QDate, int>>() ? counts.value<QHash<QDate, int>>() : QHash<QDate, int>();
    QList<int> dots;
    dots.reserve(first.daysInMonth());
    for (int day = 0; day < first.daysInMonth(); ++day)
        dots.append(markerCount(byDay.value(first.addDays(day))));
    return dots;
}

std::shared_ptr<di::HandleSource> CalendarMarkers::makeSource(di::ProviderContainer& container)
{
    return di::makeHandleSource(container, calendarCountsProvider);
}

void CalendarDayEvents::setDay(const QString& day)
{
    if (day_ == day)
        return;
    day_ = day;
    emit dayChanged();
    // Tells the base model that its input has moved. makeSource reads day_ when the source is
    // built.
    inputsChanged();
}

std::unique_ptr<di::ListSource> CalendarDayEvents::makeSource(di::ProviderContainer& container)
{
    // The container is kept for remove, which reaches the controllers through it.
    container_ = &container;
    // A text that is not yyyy-MM-dd parses to an invalid QDate.
    return di::makeListSource(container, calendarDayProvider(dayOf(day_)),
        { { "kind", &CalendarEvent::kind }, { "recordId", &CalendarEvent::id }, { "caseId", &CalendarEvent::caseId },
            { "title", &CalendarEvent::title }, { "subtitle", &CalendarEvent::subtitle },
            { "done", &CalendarEvent::done }, { "time", &CalendarEvent::time } },
        &CalendarEvent::key);
}

void CalendarDayEvents::remove(const QString& kind, const QString& id)
{
    if (!container_)
        return;
    try {
        // The deletion is started but not awaited. An unknown kind does nothing.
        if (kind == u"session")
            fireAndForget(container_->read(sessionsControllerProvider)->remove(id));
        else if (kind == u"task")
            fireAndForget(container_->read(tasksControllerProvider)->remove(id));
    } catch (...) {
        // The container has ended: nothing to delete.
    }
}

void setUpCalendarFeature(QQmlEngine& engine)
{
    registerModuleScreens(engine, QStringLiteral("Bervasto.Calendar"), { QStringLiteral("CalendarScreen") });
}

} // namespace bervasto

#include "moc_calendar_qml.cpp"
