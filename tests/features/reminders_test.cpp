// Reminders built from sessions, tasks and company papers at an injected now, in Cairo (which
// has daylight-saving time) and in UTC; and the reminder list following the stored records.

#include "core/notifications/notification_scheduler.h"
#include "features/companies/application/company_docs_providers.h"
#include "features/companies/data/company_docs_repository.h"
#include "features/companies/domain/company_document.h"
#include "features/reminders/application/reminder_service.h"
#include "features/reminders/application/reminders_providers.h"
#include "features/sessions/application/sessions_controller.h"
#include "features/sessions/application/sessions_providers.h"
#include "features/sessions/domain/session.h"
#include "features/tasks/application/tasks_controller.h"
#include "features/tasks/application/tasks_providers.h"
#include "features/tasks/domain/task.h"

#include "feature_test_support.h"
#include "time_zone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace bervasto {

// gtest prints a failing Reminder through this overload, found by argument-dependent lookup. It
// therefore sits in bervasto rather than in the anonymous namespace. It joins id, title, body, ISO
// time and payload with spaces.
void PrintTo(const Reminder& r, std::ostream* os)
{
    *os << (r.id + u' ' + r.title + u' ' + r.body + u' ' + r.time.toString(Qt::ISODate) + u' ' + r.payload)
               .toStdString();
}

namespace {

using test::localTime;

const QString kReminderCase = QStringLiteral("case-1");
const QString kClient = QStringLiteral("client-1");

// Builds a session of the fixed case. The cases below show how lead is read: nullopt takes the
// default lead of a day, and -1 gives no reminder at all.
Session session(const QDateTime& date, std::optional<qint64> lead, std::optional<QString> purpose = {})
{
    return Session::create(kReminderCase, date)
        .copyWith({ .purpose = std::move(purpose), .reminderMinutesBefore = lead });
}

// A done task gives no reminder, so done defaults to false here.
Task task(const QString& title, std::optional<QDateTime> due, std::optional<qint64> lead, bool done = false)
{
    return Task::create(title).copyWith({ .done = done, .dueAt = std::move(due), .reminderMinutesBefore = lead });
}

// Pairs a company paper of the fixed client with the company name that its reminder body begins
// with.
CompanyDocWithClient paper(
    CompanyDocKind kind, std::optional<QDateTime> validTo, std::optional<qint64> lead, std::optional<QString> name = {})
{
    return { CompanyDocument::create(kClient, kind)
                 .copyWith({ .name = std::move(name), .validTo = std::move(validTo), .reminderMinutesBefore = lead }),
        QStringLiteral("شركة النيل") };
}

// Parameterized by a zone name. zone_ is declared first, so the zone is in force before the clock
// and service are built, and localTime reads in it.
class ReminderServiceTest : public ::testing::TestWithParam<const char*> {
protected:
    ReminderServiceTest()
        : zone_(GetParam())
    {
    }

    // buildReminders reads the injected clock, so now must be set before each call.
    QList<Reminder> build(const QDateTime& now, const QList<Session>& sessions, const QList<Task>& tasks = {},
        const QList<CompanyDocWithClient>& docs = {})
    {
        clock->set(now);
        return service.buildReminders(sessions, tasks, docs);
    }

    test::ScopedTimeZone zone_;
    std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>();
    std::shared_ptr<FakeNotificationScheduler> scheduler = std::make_shared<FakeNotificationScheduler>();
    // Declared after the scheduler and clock so that both exist when the service is constructed
    // with them.
    ReminderService service { scheduler, clock };
};

TEST_P(ReminderServiceTest, WorkedExamples)
{
    // Worked numbers: the session at the 10th 10:30 minus 86400 s gives the 9th 10:30. The task's
    // 1440 minutes from 09:00 on the 12th give the 11th 09:00. The paper's 30 × 86400 s back from
    // the 20th 09:00 give the 21st of October.
    const QDateTime now = localTime(2024, 10, 1, 8, 0);

    // A session with no lead: one day before, as elapsed time.
    const Session hearing = session(localTime(2024, 10, 10, 10, 30), std::nullopt, QStringLiteral("مرافعة"));
    // A task due on the 12th with a lead of a day: 09:00 on the 11th, whatever its time of day.
    const Task due = task(QStringLiteral("إعداد مذكرة"), localTime(2024, 10, 12, 17, 45), 1440);
    // A paper without a lead: thirty times 24 hours before 09:00 of its last day, which in Cairo
    // crosses the end of summer time and so lands at 10:00 local.
    const CompanyDocWithClient register_
        = paper(CompanyDocKind::commercialRegister, localTime(2024, 11, 20), std::nullopt);

    const QList<Reminder> reminders = build(now, { hearing }, { due }, { register_ });
    const QDateTime paperBase = localTime(2024, 11, 20, 9, 0);
    // The list follows the argument order: sessions, then tasks, then papers. A session's body is
    // its purpose, a task's body is its title, and a paper's body is the company name, a dash and
    // the kind's label. Payloads point at the case, the task itself and the client.
    const QList<Reminder> expected {
        { QStringLiteral("session:") + hearing.id, QStringLiteral("جلسة قادمة"), QStringLiteral("مرافعة"),
            localTime(2024, 10, 10, 10, 30).addSecs(-86400), QStringLiteral("case:") + kReminderCase },
        { QStringLiteral("task:") + due.id, QStringLiteral("مهمة مستحقة"), QStringLiteral("إعداد مذكرة"),
            localTime(2024, 10, 12, 9, 0).addSecs(-86400), QStringLiteral("task:") + due.id },
        { QStringLiteral("companyDoc:") + register_.doc.id, QStringLiteral("تجديد السجل التجاري"),
            QStringLiteral("شركة النيل — السجل التجاري"), paperBase.addSecs(qint64(-30) * 86400),
            QStringLiteral("client:") + kClient },
    };
    EXPECT_EQ(reminders, expected);
    // Checked after the equality so that the index reads below are reached only when exactly three
    // reminders came back.
    ASSERT_EQ(reminders.size(), 3);
    // Between the 20th of November and the 21st of October only Cairo changes its offset. There
    // 07:00 UTC reads as 10:00 in summer, while in UTC thirty whole days keep 09:00.
    const bool cairo = QByteArray(GetParam()) == "Africa/Cairo";
    EXPECT_EQ(reminders[2].time.toLocalTime().date(), QDate(2024, 10, 21));
    EXPECT_EQ(reminders[2].time.toLocalTime().time(), QTime(cairo ? 10 : 9, 0));
    EXPECT_EQ(reminders[0].time.toLocalTime(), localTime(2024, 10, 9, 10, 30));
}

TEST_P(ReminderServiceTest, WhichRecordsGiveAReminder)
{
    // now is the 3rd at 08:00 and inTwoHours is 10:00, so a reminder must fall strictly after
    // 08:00 to be kept.
    const QDateTime now = localTime(2024, 6, 3, 8, 0);
    const QDateTime inTwoHours = now.addSecs(7200);
    struct Case {
        const char* what;
        QList<Session> sessions;
        QList<Task> tasks;
        QList<CompanyDocWithClient> docs;
        std::optional<QDateTime> time; // the one reminder's time, or none
    };
    // Traced cases: a default lead of a day puts the session's reminder at 10:00 on the 2nd, which
    // is past. Lead 60 gives 09:00, which is now plus 3600 s. Lead 120 gives exactly 08:00 and is
    // dropped. One second later survives. A negative lead other than -1, here -30 on a session at
    // 07:50, moves the time after the event, to 08:20.
    const Case cases[] = {
        { "session two hours ahead, default lead of a day", { session(inTwoHours, std::nullopt) }, {}, {}, {} },
        { "session two hours ahead, lead 60", { session(inTwoHours, 60) }, {}, {}, now.addSecs(3600) },
        { "session whose time minus lead is now", { session(inTwoHours, 120) }, {}, {}, {} },
        { "session one second later", { session(inTwoHours.addSecs(1), 120) }, {}, {}, now.addSecs(1) },
        { "session with -1", { session(inTwoHours, -1) }, {}, {}, {} },
        { "session with a negative custom lead", { session(now.addSecs(-600), -30) }, {}, {}, now.addSecs(1200) },
        { "session with a lead too large for any date", { session(inTwoHours, std::numeric_limits<qint64>::min()) }, {},
            {}, {} },
        { "task due today, lead 0, before 09:00", {}, { task(QStringLiteral("t"), localTime(2024, 6, 3), 0) }, {},
            localTime(2024, 6, 3, 9, 0) },
        { "task due today, no lead, before 09:00", {}, { task(QStringLiteral("t"), localTime(2024, 6, 3), {}) }, {},
            localTime(2024, 6, 3, 9, 0) },
        { "done task", {}, { task(QStringLiteral("t"), localTime(2024, 6, 9), 0, true) }, {}, {} },
        { "task without a due date", {}, { task(QStringLiteral("t"), std::nullopt, 0) }, {}, {} },
        { "task with -1", {}, { task(QStringLiteral("t"), localTime(2024, 6, 9), -1) }, {}, {} },
        { "paper without validTo", {}, {}, { paper(CompanyDocKind::taxCard, std::nullopt, 10080) }, {} },
        { "paper with -1", {}, {}, { paper(CompanyDocKind::taxCard, localTime(2025, 1, 1), -1) }, {} },
        { "paper a week ahead", {}, {}, { paper(CompanyDocKind::taxCard, localTime(2024, 6, 20, 23, 0), 10080) },
            localTime(2024, 6, 20, 9, 0).addSecs(qint64(-7) * 86400) },
    };
    // SCOPED_TRACE names the failing case, and the ASSERT inside the loop ends the whole test at
    // the first wrong count.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QList<Reminder> reminders = build(now, c.sessions, c.tasks, c.docs);
        ASSERT_EQ(reminders.size(), c.time ? 1 : 0);
        if (c.time) {
            EXPECT_EQ(reminders[0].time, *c.time);
        }
    }

    // At 09:00 itself the morning reminder of today's task is gone (strictly after now).
    EXPECT_TRUE(
        build(localTime(2024, 6, 3, 9, 0), {}, { task(QStringLiteral("t"), localTime(2024, 6, 3), 0) }).isEmpty());
}

// A session without a purpose gets a fixed body. A paper's title comes from its kind, and its body
// uses the kind's label when it has no name, or the name when it does.
TEST_P(ReminderServiceTest, TextsOfTheRecords)
{
    const QDateTime now = localTime(2024, 1, 1);
    const Session plain = session(localTime(2024, 2, 1, 10, 0), std::nullopt);
    const CompanyDocWithClient unnamed = paper(CompanyDocKind::trademark, localTime(2024, 3, 1), std::nullopt);
    const CompanyDocWithClient named
        = paper(CompanyDocKind::importCard, localTime(2024, 3, 1), std::nullopt, QStringLiteral("بطاقة ٢٠٢٤"));
    const QList<Reminder> reminders = build(now, { plain }, {}, { unnamed, named });
    ASSERT_EQ(reminders.size(), 3);
    EXPECT_EQ(reminders[0].body, QStringLiteral("لديك جلسة قادمة"));
    EXPECT_EQ(reminders[1].title, QStringLiteral("تجديد علامة تجارية"));
    EXPECT_EQ(reminders[1].body, QStringLiteral("شركة النيل — علامة تجارية"));
    EXPECT_EQ(reminders[2].title, QStringLiteral("تجديد البطاقة الاستيرادية"));
    EXPECT_EQ(reminders[2].body, QStringLiteral("شركة النيل — بطاقة ٢٠٢٤"));
}

// Both sessions share one id because copyWith keeps it, so sync schedules a single entry keyed by
// that id, and the later one in the list supplies the body.
TEST_P(ReminderServiceTest, SyncReplacesTheScheduledListAndALaterDuplicateWins)
{
    const QDateTime now = localTime(2024, 1, 1);
    clock->set(now);
    const Session first = session(localTime(2024, 2, 1, 10, 0), std::nullopt, QStringLiteral("أولى"));
    const Session again = first.copyWith({ .purpose = QStringLiteral("ثانية") });
    test::await(service.sync({ first, again }, {}, {}));
    ASSERT_EQ(scheduler->scheduled().size(), 1);
    EXPECT_EQ(scheduler->scheduled().value(QStringLiteral("session:") + first.id).body, QStringLiteral("ثانية"));

    // Syncing empty lists empties the scheduler, so sync replaces the whole scheduled map rather
    // than adding to it.
    test::await(service.sync({}, {}, {}));
    EXPECT_TRUE(scheduler->scheduled().isEmpty());
}

// Runs every test in both zones. gtest parameter names must be alphanumeric, so the generator maps
// "UTC" (by its first letter) to Utc and the other zone to Cairo.
INSTANTIATE_TEST_SUITE_P(Zones, ReminderServiceTest, ::testing::Values("Africa/Cairo", "UTC"),
    [](const auto& info) { return std::string(info.param[0] == 'U' ? "Utc" : "Cairo"); });

// The root keeps the reminder sync running: each store through a controller reconciles anew.
class ReminderSyncTest : public test::ProviderTest {
protected:
    // Read-only view of the fake scheduler, used inside the polling lambdas.
    const FakeNotificationScheduler& scheduled() const { return *scheduler; }

    std::shared_ptr<FakeNotificationScheduler> scheduler = std::make_shared<FakeNotificationScheduler>();
};

TEST_F(ReminderSyncTest, StoringThroughControllersUpdatesTheScheduler)
{
    // The fake scheduler replaces the provider's value, and the listen subscription held in keep
    // keeps the reminder sync active for the rest of the test.
    container->overrideWithValue(notificationSchedulerProvider, std::shared_ptr<NotificationScheduler>(scheduler));
    const Subscription keep = container->listen(reminderSyncProvider, [] {});

    // Times are taken from the test clock, so a session three days ahead is always in the future
    // of what the sync sees as now.
    const QDateTime now = clock->now();
    const Session hearing = session(now.addDays(3), std::nullopt);
    test::await(container->read(sessionsControllerProvider)->add(hearing));
    const QString id = QStringLiteral("session:") + hearing.id;
    // The sync reacts to the store asynchronously, so the test polls until the entry appears
    // instead of checking once.
    ASSERT_TRUE(test::spinUntil([&] { return scheduled().scheduled().contains(id); }));
    // No lead on the session, so the default day applies: 86400 s before its date.
    EXPECT_EQ(scheduled().scheduled().value(id).time, hearing.date.addSecs(-86400));

    // A new lead moves it; -1 removes it.
    test::await(container->read(sessionsControllerProvider)->add(hearing.copyWith({ .reminderMinutesBefore = 60 })));
    // A lead of 60 minutes moves the same key to 3600 s before the date, and the old time is
    // replaced.
    ASSERT_TRUE(test::spinUntil([&] { return scheduled().scheduled().value(id).time == hearing.date.addSecs(-3600); }));
    test::await(container->read(sessionsControllerProvider)->add(hearing.copyWith({ .reminderMinutesBefore = -1 })));
    ASSERT_TRUE(test::spinUntil([&] { return !scheduled().scheduled().contains(id); }));

    // A task joins the same map.
    const Task todo = task(QStringLiteral("مهمة"), now.addDays(5), 0);
    // Due in five days with lead 0, so the task's reminder falls at 09:00 of its due day, well
    // after now.
    test::await(container->read(tasksControllerProvider)->add(todo));
    ASSERT_TRUE(test::spinUntil([&] { return scheduled().scheduled().contains(QStringLiteral("task:") + todo.id); }));
}

// One paper of a kind this version does not know leaves the other reminders scheduled: sessions,
// tasks and the readable papers.
TEST_F(ReminderSyncTest, AnUnreadablePaperLeavesTheOtherRemindersScheduled)
{
    container->overrideWithValue(notificationSchedulerProvider, std::shared_ptr<NotificationScheduler>(scheduler));
    const Subscription keep = container->listen(reminderSyncProvider, [] {});
    // Writes the client row straight into SQL, with an updated_at and device id of its own, so the
    // papers' clientId refers to an existing company row.
    direct(QStringLiteral("INSERT INTO clients (id, updated_at, device_id, name, type) VALUES (?, '1:0:d', 'd', "
                          "'شركة النيل', 'company')"),
        { SqlValue(kClient) });
    const QDateTime now = clock->now();
    const auto repository = container->read(companyDocsRepositoryProvider);
    const CompanyDocument readable = paper(CompanyDocKind::trademark, now.addDays(60), 10080).doc;
    // Both papers are stored sound through the repository. Only afterwards is one kind column
    // overwritten in SQL with a name the enum lacks, something no repository call could write.
    const CompanyDocument unknown = paper(CompanyDocKind::taxCard, now.addDays(60), 10080).doc;
    test::await(repository->upsert(readable));
    test::await(repository->upsert(unknown));
    direct(QStringLiteral("UPDATE company_documents SET kind = 'kindOfANewerVersion' WHERE id = ?"),
        { SqlValue(unknown.id) });
    const Session hearing = session(now.addDays(3), std::nullopt);
    test::await(container->read(sessionsControllerProvider)->add(hearing));
    const Task todo = task(QStringLiteral("مهمة"), now.addDays(5), 0);
    test::await(container->read(tasksControllerProvider)->add(todo));

    const QStringList expected { QStringLiteral("session:") + hearing.id, QStringLiteral("task:") + todo.id,
        QStringLiteral("companyDoc:") + readable.id };
    // Waits until all three expected keys are scheduled, and on failure prints the keys that were
    // scheduled.
    ASSERT_TRUE(test::spinUntil([&] {
        return std::all_of(
            expected.begin(), expected.end(), [&](const QString& id) { return scheduled().scheduled().contains(id); });
    })) << "scheduled: "
        << QStringList(scheduled().scheduled().keys()).join(u' ').toStdString();
    // The unreadable paper's key stays out even though the others reached the scheduler.
    EXPECT_FALSE(scheduled().scheduled().contains(QStringLiteral("companyDoc:") + unknown.id));
}

} // namespace
} // namespace bervasto
