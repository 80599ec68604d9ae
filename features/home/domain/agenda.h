#pragma once

#include "features/sessions/domain/session.h"
#include "features/tasks/domain/task.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace bervasto {

// One session or task on the home agenda or the notifications list, at the session's date or the
// task's due time.
struct AgendaItem {
    QDateTime time;
    QString title; // "جلسة — " + the case's title for a session, the task's title for a task
    std::optional<Session> session;
    std::optional<Task> task;

    bool isSession() const { return session.has_value(); }
    // Unique across both kinds: "session:<id>" or "task:<id>".
    QString key() const;
    // Whether the record has a reminder lead stored, -1 included.
    bool hasLead() const;

    friend bool operator==(const AgendaItem&, const AgendaItem&) = default;
};

struct HomeAgenda {
    QList<AgendaItem> today; // on now's local calendar day, done tasks included
    QList<AgendaItem> upcoming; // on the seven local calendar days after today, done tasks included
    int sessionsToday = 0;

    friend bool operator==(const HomeAgenda&, const HomeAgenda&) = default;
};

// "جلسة — " + the title of the session's case, or "دعوى" when the case is not among the live ones.
QString sessionTitle(const Session& session, const QHash<QString, QString>& caseTitles);

// Days are local calendar days, so a day on which the clocks change is still one day.
HomeAgenda buildHomeAgenda(const QDateTime& now, const QList<Session>& sessions, const QList<Task>& tasks,
    const QHash<QString, QString>& caseTitles);

// The sessions and the open tasks from now (included) to 720 hours later (excluded).
QList<AgendaItem> buildUpcomingAlerts(const QDateTime& now, const QList<Session>& sessions, const QList<Task>& tasks,
    const QHash<QString, QString>& caseTitles);

} // namespace bervasto
