/*
 * Turns stored sessions and tasks into agenda items: the home screen's today and next-seven-days
 * lists, and the notifications screen's thirty-day list. Both builders make items through the same
 * two helpers and sort them with the same stable sort. Sessions are always appended before tasks,
 * so at equal times sessions come first.
 */
#include "features/home/domain/agenda.h"

#include <algorithm>

namespace bervasto {

namespace {

constexpr int kUpcomingDays = 7;
// 720 hours of elapsed time, 720 * 3600 = 2,592,000 seconds. It is measured from the exact moment,
// unlike the home agenda's calendar days.
constexpr qint64 kAlertWindowSecs = qint64(720) * 3600;

AgendaItem sessionItem(const Session& session, const QHash<QString, QString>& caseTitles)
{
    return { session.date, sessionTitle(session, caseTitles), session, std::nullopt };
}

AgendaItem taskItem(const Task& task)
{
    // Dereferences dueAt without a check: both callers pass only tasks whose due time is set.
    return { *task.dueAt, task.title, std::nullopt, task };
}

// Sessions first, then tasks, then by time; equal times keep that order.
void sortByTime(QList<AgendaItem>& items)
{
    // A plain std::sort could reorder items with equal times and break the sessions-first order.
    std::stable_sort(
        items.begin(), items.end(), [](const AgendaItem& a, const AgendaItem& b) { return a.time < b.time; });
}

} // namespace

QString AgendaItem::key() const
{
    return session ? QStringLiteral("session:") + session->id : QStringLiteral("task:") + (task ? task->id : QString());
}

bool AgendaItem::hasLead() const
{
    return session ? session->reminderMinutesBefore.has_value() : task && task->reminderMinutesBefore.has_value();
}

QString sessionTitle(const Session& session, const QHash<QString, QString>& caseTitles)
{
    return QStringLiteral("جلسة — ") + caseTitles.value(session.caseId, QStringLiteral("دعوى"));
}

HomeAgenda buildHomeAgenda(const QDateTime& now, const QList<Session>& sessions, const QList<Task>& tasks,
    const QHash<QString, QString>& caseTitles)
{
    // Both now and each record are taken in local time before their dates are compared, so a
    // moment stored in UTC late in the evening lands on the user's day. Example: today is D and
    // last is D+7, so an item on D+7 is upcoming and one on D+8 is dropped.
    const QDate today = now.toLocalTime().date();
    const QDate last = today.addDays(kUpcomingDays);
    HomeAgenda agenda;
    // make is called only when the day falls in one of the two lists, so items are built only for
    // records that are kept.
    const auto place = [&](const QDateTime& time, auto make) {
        const QDate day = time.toLocalTime().date();
        if (day == today)
            agenda.today.append(make());
        else if (day > today && day <= last)
            agenda.upcoming.append(make());
    };
    for (const Session& session : sessions) {
        // sessionsToday counts only sessions, while the today list also holds tasks.
        if (session.date.isValid() && session.date.toLocalTime().date() == today)
            ++agenda.sessionsToday;
        if (session.date.isValid())
            place(session.date, [&] { return sessionItem(session, caseTitles); });
    }
    for (const Task& task : tasks)
        if (task.dueAt && task.dueAt->isValid())
            place(*task.dueAt, [&] { return taskItem(task); });
    sortByTime(agenda.today);
    sortByTime(agenda.upcoming);
    return agenda;
}

QList<AgendaItem> buildUpcomingAlerts(const QDateTime& now, const QList<Session>& sessions, const QList<Task>& tasks,
    const QHash<QString, QString>& caseTitles)
{
    const QDateTime end = now.addSecs(kAlertWindowSecs);
    // The window is half-open: a record at exactly now is in, and one at now + 720 h is out.
    // Records earlier today are left out, unlike on the home agenda.
    const auto inWindow = [&](const QDateTime& time) { return time.isValid() && time >= now && time < end; };
    QList<AgendaItem> items;
    for (const Session& session : sessions)
        if (inWindow(session.date))
            items.append(sessionItem(session, caseTitles));
    for (const Task& task : tasks)
        if (!task.done && task.dueAt && inWindow(*task.dueAt))
            items.append(taskItem(task));
    sortByTime(items);
    return items;
}

} // namespace bervasto
