// The home agenda, the notifications list and the home screen's derived state, in Cairo (where
// the clocks jump at midnight) and in UTC.

#include "core/providers/core_providers.h"
#include "core/providers/local_day.h"
#include "features/backup/application/backup_providers.h"
#include "features/cases/application/cases_controller.h"
#include "features/cases/application/cases_providers.h"
#include "features/cases/domain/legal_case.h"
#include "features/clients/application/clients_controller.h"
#include "features/clients/application/clients_providers.h"
#include "features/clients/domain/client.h"
#include "features/home/application/home_providers.h"
#include "features/sessions/application/sessions_controller.h"
#include "features/sessions/application/sessions_providers.h"
#include "features/tasks/application/tasks_controller.h"
#include "features/tasks/application/tasks_providers.h"

#include "feature_test_support.h"
#include "time_zone.h"

#include <gtest/gtest.h>

namespace bervasto {
namespace {

using test::localTime;

const QString kHomeCase = QStringLiteral("case-1");

Session sessionAt(const QDateTime& date, std::optional<qint64> lead = {})
{
    return Session::create(kHomeCase, date).copyWith({ .reminderMinutesBefore = lead });
}

Task taskDue(std::optional<QDateTime> due, bool done = false, std::optional<qint64> lead = {})
{
    return Task::create(QStringLiteral("مهمة"))
        .copyWith({ .done = done, .dueAt = std::move(due), .reminderMinutesBefore = lead });
}

QStringList keys(const QList<AgendaItem>& items)
{
    QStringList out;
    for (const AgendaItem& i : items)
        out << i.key();
    return out;
}

class AgendaTest : public ::testing::TestWithParam<const char*> {
protected:
    AgendaTest()
        : zone_(GetParam())
    {
    }
    bool cairo() const { return QByteArray(GetParam()) == "Africa/Cairo"; }

    test::ScopedTimeZone zone_;
    const QHash<QString, QString> titles { { kHomeCase, QStringLiteral("دعوى ١٢ لسنة ٢٠٢٤") } };
};

TEST_P(AgendaTest, TodayAndTheNextSevenCalendarDays)
{
    // 26 April 2024: in Cairo the clocks jump from midnight to 01:00, so the day is 23 hours.
    const QDateTime now = localTime(2024, 4, 26, 22, 0);
    const Session earlierToday = sessionAt(localTime(2024, 4, 26, 1, 30));
    const Session lateToday = sessionAt(localTime(2024, 4, 26, 23, 59));
    const Session justAfterMidnight = sessionAt(localTime(2024, 4, 27, 0, 0));
    // Midnight does not exist that day in Cairo: the day starts at 01:00.
    const Task doneToday = taskDue(QDate(2024, 4, 26).startOfDay(), true);
    const Task tomorrow = taskDue(localTime(2024, 4, 27));
    const Task lateOnSeventh = taskDue(localTime(2024, 5, 3, 23, 59));
    const Task eighthDay = taskDue(localTime(2024, 5, 4));
    const Task undated = taskDue(std::nullopt);
    const Session yesterday = sessionAt(localTime(2024, 4, 25, 23, 59));

    const HomeAgenda agenda = buildHomeAgenda(now, { lateToday, earlierToday, justAfterMidnight, yesterday },
        { doneToday, tomorrow, lateOnSeventh, eighthDay, undated }, titles);

    EXPECT_EQ(keys(agenda.today),
        (QStringList { QStringLiteral("task:") + doneToday.id, QStringLiteral("session:") + earlierToday.id,
            QStringLiteral("session:") + lateToday.id }));
    EXPECT_EQ(keys(agenda.upcoming),
        (QStringList { QStringLiteral("session:") + justAfterMidnight.id, QStringLiteral("task:") + tomorrow.id,
            QStringLiteral("task:") + lateOnSeventh.id }));
    EXPECT_EQ(agenda.sessionsToday, 2);
    ASSERT_FALSE(agenda.today.isEmpty());
    EXPECT_TRUE(agenda.today[0].task->done);
    EXPECT_EQ(agenda.today[1].title, QStringLiteral("جلسة — دعوى ١٢ لسنة ٢٠٢٤"));
}

TEST_P(AgendaTest, AroundMidnightTheDayIsTheLocalDate)
{
    const Session atMidnight = sessionAt(localTime(2024, 11, 1, 0, 0));
    const Session lastMinute = sessionAt(localTime(2024, 10, 31, 23, 59));
    // One minute before and one minute after the end of 31 October.
    for (const auto& [now, todayKey] : { std::pair { localTime(2024, 10, 31, 23, 59), lastMinute.id },
             std::pair { localTime(2024, 11, 1, 0, 1), atMidnight.id } }) {
        SCOPED_TRACE(now.toString(Qt::ISODate).toStdString());
        const HomeAgenda agenda = buildHomeAgenda(now, { atMidnight, lastMinute }, {}, titles);
        EXPECT_EQ(keys(agenda.today), QStringList { QStringLiteral("session:") + todayKey });
    }
}

TEST_P(AgendaTest, AlertsCoverThirtyTimesTwentyFourHoursFromNow)
{
    const QDateTime now = localTime(2024, 10, 15, 10, 0);
    const Session atNow = sessionAt(now);
    const Session minuteAgo = sessionAt(now.addSecs(-60));
    const Session atEnd = sessionAt(now.addSecs(qint64(720) * 3600));
    const Session beforeEnd = sessionAt(now.addSecs(720 * 3600 - 1), -1);
    const Task todayMidnight = taskDue(localTime(2024, 10, 15));
    const Task openSoon = taskDue(localTime(2024, 10, 16), false, 0);
    const Task doneSoon = taskDue(localTime(2024, 10, 16), true);
    const Task undated = taskDue(std::nullopt);

    const QList<AgendaItem> alerts = buildUpcomingAlerts(
        now, { beforeEnd, atEnd, minuteAgo, atNow }, { todayMidnight, openSoon, doneSoon, undated }, {});
    EXPECT_EQ(keys(alerts),
        (QStringList { QStringLiteral("session:") + atNow.id, QStringLiteral("task:") + openSoon.id,
            QStringLiteral("session:") + beforeEnd.id }));
    ASSERT_EQ(alerts.size(), 3);
    // A case not among the live ones; the bell follows any stored lead, -1 included.
    EXPECT_EQ(alerts[0].title, QStringLiteral("جلسة — دعوى"));
    EXPECT_FALSE(alerts[0].hasLead());
    EXPECT_TRUE(alerts[1].hasLead());
    EXPECT_TRUE(alerts[2].hasLead());
}

INSTANTIATE_TEST_SUITE_P(Zones, AgendaTest, ::testing::Values("Africa/Cairo", "UTC"),
    [](const auto& info) { return std::string(info.param[0] == 'U' ? "Utc" : "Cairo"); });

class HomeProvidersTest : public test::ProviderTest { };

TEST_F(HomeProvidersTest, StateFollowsTheStoredRecords)
{
    clock->set(localTime(2026, 3, 10, 8, 0));
    const Subscription keep = container->listen(homeStateProvider, [](const HomeState&) {});
    // Lists still loading count as empty.
    EXPECT_EQ(container->read(homeStateProvider).cases, 0);

    const LegalCase legal = LegalCase::create().copyWith({ .caseNumber = QStringLiteral("77") });
    test::await(container->read(casesControllerProvider)->add(legal));
    test::await(container->read(clientsControllerProvider)->add(Client::create(QStringLiteral("أحمد"))));
    const Session today = Session::create(legal.id, localTime(2026, 3, 10, 11, 0));
    const Session orphan = Session::create(QStringLiteral("gone"), localTime(2026, 3, 12, 11, 0));
    test::await(container->read(sessionsControllerProvider)->add(today));
    test::await(container->read(sessionsControllerProvider)->add(orphan));
    const Task open = taskDue(localTime(2026, 3, 10));
    test::await(container->read(tasksControllerProvider)->add(open));

    ASSERT_TRUE(test::spinUntil([&] {
        const HomeState s = container->read(homeStateProvider);
        return s.cases == 1 && s.clients == 1 && s.agenda.today.size() == 2 && s.agenda.upcoming.size() == 1;
    }));
    const HomeState state = container->read(homeStateProvider);
    EXPECT_EQ(state.agenda.sessionsToday, 1);
    // The task is due at midnight, before the hearing.
    EXPECT_EQ(state.agenda.today[1].title, QStringLiteral("جلسة — دعوى ٧٧"));
    EXPECT_EQ(state.agenda.upcoming[0].title, QStringLiteral("جلسة — دعوى"));

    // Ticking the agenda's copy stores it done; it keeps its place.
    test::await(container->read(tasksControllerProvider)->toggleDone(*state.agenda.today[0].task));
    ASSERT_TRUE(test::spinUntil([&] {
        const HomeState s = container->read(homeStateProvider);
        return s.agenda.today.size() == 2 && s.agenda.today[0].task && s.agenda.today[0].task->done;
    }));

    // A deleted case leaves its sessions titled "دعوى".
    test::await(container->read(casesControllerProvider)->remove(legal.id));
    ASSERT_TRUE(test::spinUntil([&] {
        const HomeState s = container->read(homeStateProvider);
        return s.cases == 0 && s.agenda.today.size() == 2 && s.agenda.today[1].title == QStringLiteral("جلسة — دعوى");
    }));
}

TEST_F(HomeProvidersTest, ADismissedBannerStaysHidden)
{
    container->overrideWithValue(backupDueProvider, true);
    const Subscription keep = container->listen(backupBannerProvider, [](bool) {});
    EXPECT_TRUE(container->read(backupBannerProvider));
    container->notifier(backupBannerDismissedProvider).dismiss();
    container->flush();
    EXPECT_FALSE(container->read(backupBannerProvider));
    EXPECT_FALSE(container->read(updateBannerDismissedProvider));
}

// Left open with nothing written, the agenda and the alerts move to the new day at its first
// moment, and the wait starts again for the day after: in Cairo from the eve of a day without a
// midnight (its clocks go from 00:00 to 01:00), and in UTC.
class MidnightTest : public test::ProviderTest, public ::testing::WithParamInterface<const char*> {
protected:
    MidnightTest()
        : zone_(GetParam())
    {
    }
    test::ScopedTimeZone zone_;
};

TEST_P(MidnightTest, TheAgendaAndTheAlertsMoveAtTheNextLocalMidnight)
{
    const QDate eve(2026, 4, 23);
    const QDateTime first = eve.addDays(1).startOfDay();
    const QDateTime second = eve.addDays(2).startOfDay();
    ASSERT_TRUE(first.isValid() && second.isValid());
    // Stored as whole seconds: the last one of the eve.
    const Session late = sessionAt(first.addSecs(-1));
    const Session onFirst = sessionAt(first.addSecs(qint64(10) * 3600));
    const Session onSecond = sessionAt(second.addSecs(qint64(10) * 3600));
    for (const Session& s : { late, onFirst, onSecond })
        test::await(container->read(sessionsControllerProvider)->add(s));

    clock->set(first.addMSecs(-1500));
    const Subscription home = container->listen(homeStateProvider, [](const HomeState&) {});
    const Subscription alerts = container->listen(upcomingAlertsProvider, [](const QList<AgendaItem>&) {});
    const auto todayIs = [&](const QDate& day, const QList<Session>& today) {
        return test::spinUntil([&] {
            const HomeState state = container->read(homeStateProvider);
            QStringList expected;
            for (const Session& s : today)
                expected << QStringLiteral("session:") + s.id;
            return state.now.date() == day && keys(state.agenda.today) == expected;
        });
    };
    ASSERT_TRUE(todayIs(eve, { late }));
    // Every input read first, so that nothing but the day can build the agenda again.
    settled(allCasesProvider);
    settled(allClientsProvider);
    settled(allSessionsProvider);
    settled(allTasksProvider);
    settled(databaseSoundProvider);
    container->flush();
    EXPECT_EQ(keys(container->read(upcomingAlertsProvider)).value(0), QStringLiteral("session:") + late.id);

    // The clock alone moves: to late on the next day, then just past the start of the one after.
    clock->set(second.addMSecs(-1500));
    ASSERT_TRUE(todayIs(eve.addDays(1), { onFirst })) << "the first midnight";
    EXPECT_EQ(keys(container->read(upcomingAlertsProvider)), QStringList { QStringLiteral("session:") + onSecond.id });
    clock->set(second.addMSecs(1));
    ASSERT_TRUE(todayIs(eve.addDays(2), { onSecond })) << "the wait was armed again";
}

INSTANTIATE_TEST_SUITE_P(Zones, MidnightTest, ::testing::Values("Africa/Cairo", "UTC"),
    [](const auto& info) { return std::string(info.param[0] == 'U' ? "Utc" : "Cairo"); });

// The wait before the day is looked at again: up to the next day's first moment, which in Cairo's
// day without a midnight is 01:00, and never more than a minute.
TEST(NextDayCheckTest, WaitsForTheFirstMomentOfTheNextDay)
{
    const test::ScopedTimeZone zone("Africa/Cairo");
    ASSERT_EQ(QDate(2026, 4, 24).startOfDay().time(), QTime(1, 0)) << "the zone data has the jump";
    const QDateTime eve = QDateTime(QDate(2026, 4, 23), QTime(23, 59, 59, 700));
    EXPECT_EQ(msecsToNextDayCheck(eve), 305);
    EXPECT_EQ(msecsToNextDayCheck(QDateTime(QDate(2026, 4, 24), QTime(1, 0))), 60'000);
    EXPECT_EQ(msecsToNextDayCheck(QDateTime(QDate(2026, 4, 24), QTime(23, 59, 59, 999))), 6);
}

} // namespace
} // namespace bervasto
