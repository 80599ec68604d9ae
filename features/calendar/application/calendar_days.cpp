/*
 * Places sessions and tasks on local calendar days, both for one day's list and for the month's
 * marker counts. It exposes both as providers over the live session and task lists. eventsOn and
 * eventCounts use the same calendarDayOf rule and the same dueAt check, so a day's count equals
 * the length of its list.
 */
#include "features/calendar/application/calendar_days.h"

#include "core/db/enums.h"
#include "core/di/container.h"
#include "features/sessions/application/sessions_providers.h"
#include "features/sessions/domain/session.h"
#include "features/tasks/application/tasks_providers.h"
#include "features/tasks/domain/task.h"

namespace bervasto {

QDate calendarDayOf(const QDateTime& dateTime)
{
    return dateTime.toLocalTime().date();
}

QList<CalendarEvent> eventsOn(QDate day, const QList<Session>& sessions, const QList<Task>& tasks)
{
    QList<CalendarEvent> out;
    for (const Session& s : sessions) {
        // Compared by local day. A session stored at 23:30 UTC falls on the next day where the
        // local offset is +1.
        if (calendarDayOf(s.date) != day)
            continue;
        // The subtitle is the stored decision's name mapped through calendarDecisionLabel. The
        // time keeps the hearing's date-time.
        out.append({ QStringLiteral("session"), s.id, s.caseId, QStringLiteral("جلسة"),
            calendarDecisionLabel(enumName(s.decision)), false, s.date });
    }
    for (const Task& t : tasks) {
        if (!t.dueAt || calendarDayOf(*t.dueAt) != day)
            continue;
        // A task line has no case id and an empty time. done is kept, so finished tasks still
        // appear.
        out.append({ QStringLiteral("task"), t.id, {}, t.title, QStringLiteral("مهمة"), t.done, {} });
    }
    return out;
}

QHash<QDate, int> eventCounts(const QList<Session>& sessions, const QList<Task>& tasks)
{
    QHash<QDate, int> counts;
    for (const Session& s : sessions)
        ++counts[calendarDayOf(s.date)];
    for (const Task& t : tasks)
        if (t.dueAt)
            ++counts[calendarDayOf(*t.dueAt)];
    return counts;
}

int markerCount(int events)
{
    // A negative count gives 0 dots, and seven events give 4.
    return std::clamp(events, 0, kMaxMarkers);
}

QString calendarDecisionLabel(const QString& decision)
{
    if (decision == u"adjourned")
        return QStringLiteral("تأجيل");
    if (decision == u"judgment")
        return QStringLiteral("حكم");
    if (decision == u"reserved")
        return QStringLiteral("حجز للحكم");
    if (decision == u"struck")
        return QStringLiteral("شطب");
    if (decision == u"joined")
        return QStringLiteral("ضم");
    // Any other name, an empty one included, gets this last label.
    return QStringLiteral("لم تُسجَّل");
}

QDate clampMonth(QDate firstOfMonth)
{
    // Any day of a month moves to its first. An invalid date, or a month before January 2000,
    // gives January 2000, and a month after January 2100 gives January 2100.
    const QDate month(firstOfMonth.year(), firstOfMonth.month(), 1);
    if (!month.isValid() || month < kFirstCalendarDay)
        return kFirstCalendarDay;
    if (month > kLastCalendarDay)
        return kLastCalendarDay;
    return month;
}

const di::Provider<QHash<QDate, int>> calendarCountsProvider { "calendarCountsProvider",
    [](di::Ref ref) {
        return eventCounts(ref.watch(allSessionsProvider).valueOr({}), ref.watch(allTasksProvider).valueOr({}));
    } };

// A separate provider for each QDate key, each watching the same two lists.
const di::ProviderFamily<QList<CalendarEvent>, QDate> calendarDayProvider { "calendarDayProvider",
    [](di::Ref ref, const QDate& day) {
        return eventsOn(day, ref.watch(allSessionsProvider).valueOr({}), ref.watch(allTasksProvider).valueOr({}));
    } };

} // namespace bervasto
