#pragma once

// The calendar's days: which sessions and tasks fall on a local calendar day, and the markers a
// day carries.

#include "core/di/provider.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace bervasto {

struct Session;
struct Task;

inline const QDate kFirstCalendarDay { 2000, 1, 1 };
inline const QDate kLastCalendarDay { 2100, 1, 1 };
inline constexpr int kMaxMarkers = 4;

// One line of a day's list: a session or a task due that day.
struct CalendarEvent {
    QString kind; // "session" or "task"
    QString id;
    QString caseId; // a session's case
    // A task's title; "جلسة" for a session, whose line adds its time of day as the screen writes it.
    QString title;
    QString subtitle;
    bool done = false;
    QDateTime time; // a session's hearing

    QString key() const { return kind + u':' + id; }
    friend bool operator==(const CalendarEvent&, const CalendarEvent&) = default;
};

// The local calendar day of a stored date-time; the time of day plays no part.
QDate calendarDayOf(const QDateTime& dateTime);

// The day's sessions (in their list's order), then its due tasks (done ones too); tasks without a
// due day are on no day.
QList<CalendarEvent> eventsOn(QDate day, const QList<Session>& sessions, const QList<Task>& tasks);

// How many events each day has, for the markers.
QHash<QDate, int> eventCounts(const QList<Session>& sessions, const QList<Task>& tasks);

// The dots under a day's number: one per event, at most four.
int markerCount(int events);

// "لم تُسجَّل", "تأجيل", ... by the stored decision name.
QString calendarDecisionLabel(const QString& decision);

// A month shown keeps within January 2000 to January 2100.
QDate clampMonth(QDate firstOfMonth);

// Events per day over the live lists; a list that is loading or failed counts as empty.
extern const di::Provider<QHash<QDate, int>> calendarCountsProvider;
// One day's events over the live lists.
extern const di::ProviderFamily<QList<CalendarEvent>, QDate> calendarDayProvider;

} // namespace bervasto
