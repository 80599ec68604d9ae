#include "features/calendar/application/calendar_days.h"
#include "features/sessions/domain/session.h"
#include "features/tasks/domain/task.h"
#include "time_zone.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace bervasto {
namespace {

// Runs under Cairo time, with its summer time (from the last Friday of April 2024 at 00:00,
// which does not exist, to the last Thursday of October at 24:00).
class CalendarDays : public ::testing::Test {
private:
    test::ScopedTimeZone zone_ { "Africa/Cairo" };
};

QDateTime local(int y, int m, int d, int h, int min)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

TEST_F(CalendarDays, ARecordBelongsToItsLocalDay)
{
    const QDate may20(2024, 5, 20);
    Session late = Session::create(QStringLiteral("c"), local(2024, 5, 20, 23, 30));
    Session early = Session::create(QStringLiteral("c"), local(2024, 5, 21, 0, 0));
    // Stored as UTC it is another day there: the local day counts.
    Session utc = Session::create(QStringLiteral("c"), local(2024, 5, 20, 1, 0).toUTC());
    Task due = Task::create(QStringLiteral("مهمة"));
    due.dueAt = QDate(2024, 5, 20).startOfDay();
    due.done = true;
    Task undated = Task::create(QStringLiteral("بلا موعد"));

    const QList<CalendarEvent> events = eventsOn(may20, { late, early, utc }, { undated, due });
    ASSERT_EQ(events.size(), 3);
    EXPECT_EQ(events[0].id, late.id);
    EXPECT_EQ(events[1].id, utc.id);
    EXPECT_EQ(events[2].id, due.id);
    EXPECT_TRUE(events[2].done);
    EXPECT_EQ(events[2].subtitle, QStringLiteral("مهمة"));
    EXPECT_EQ(events[0].title, QStringLiteral("جلسة"));
    // The screen writes the hearing's time on the program's clock.
    EXPECT_EQ(events[0].time, late.date);
    EXPECT_EQ(events[0].subtitle, QStringLiteral("لم تُسجَّل"));

    // The day whose midnight summer time skips, and the day it ends.
    const QDate springDay(2024, 4, 26);
    Task spring = Task::create(QStringLiteral("ربيع"));
    spring.dueAt = springDay.startOfDay();
    Session autumnLate = Session::create(QStringLiteral("c"), local(2024, 10, 31, 23, 30));
    EXPECT_EQ(eventsOn(springDay, {}, { spring }).size(), 1);
    EXPECT_EQ(eventsOn(QDate(2024, 10, 31), { autumnLate }, {}).size(), 1);
    EXPECT_TRUE(eventsOn(QDate(2024, 11, 1), { autumnLate }, {}).isEmpty());

    const QHash<QDate, int> counts = eventCounts({ late, early, utc }, { undated, due });
    EXPECT_EQ(counts.value(may20), 3);
    EXPECT_EQ(counts.value(QDate(2024, 5, 21)), 1);
    EXPECT_EQ(counts.size(), 2);
}

TEST(CalendarRules, MarkersBoundsAndLabels)
{
    const std::pair<int, int> markers[] = { { 0, 0 }, { 1, 1 }, { 4, 4 }, { 5, 4 }, { 40, 4 } };
    for (const auto& [events, dots] : markers)
        EXPECT_EQ(markerCount(events), dots) << events;
    EXPECT_EQ(clampMonth(QDate(1999, 12, 1)), QDate(2000, 1, 1));
    EXPECT_EQ(clampMonth(QDate(2100, 2, 1)), QDate(2100, 1, 1));
    EXPECT_EQ(clampMonth(QDate(2050, 6, 15)), QDate(2050, 6, 1));
    const std::pair<const char*, const char*> labels[] = { { "none", "لم تُسجَّل" }, { "adjourned", "تأجيل" },
        { "judgment", "حكم" }, { "reserved", "حجز للحكم" }, { "struck", "شطب" }, { "joined", "ضم" } };
    for (const auto& [decision, label] : labels)
        EXPECT_EQ(calendarDecisionLabel(QString::fromUtf8(decision)), QString::fromUtf8(label));
}

} // namespace
} // namespace bervasto
