// Reminders through the real notifications plug-in to a notification server on the test's own
// private session bus (notification_daemon.py, inside with_keyring.sh none): a session's reminder
// arrives at its moment by the injected clock, and opening it names the session's case.

#include "bervasto/channels/channel_hub.h"
#include "core/notifications/desktop_notification_scheduler.h"
#include "core/platform/notification_client.h"
#include "core/util/clock.h"
#include "features/companies/domain/company_document.h"
#include "features/reminders/application/reminder_service.h"
#include "features/sessions/domain/session.h"
#include "features/tasks/domain/task.h"
#include "notifications/notifications_plugin.h"
#include "support/run.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace bervasto;
using bervasto::test::await;
using bervasto::test::spinUntil;

namespace {

// Runs as the wall clock does, from a moment the test chooses.
class ShiftedClock final : public Clock {
public:
    explicit ShiftedClock(const QDateTime& start)
        : offset_(QDateTime::currentDateTime().msecsTo(start))
    {
    }
    QDateTime now() const override { return QDateTime::currentDateTime().addMSecs(offset_); }

private:
    qint64 offset_;
};

struct Shown {
    uint id = 0;
    QString appName;
    uint replacesId = 0;
    QString summary;
    QString body;
    QStringList actions;
};

const QString kServer = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kTest = QStringLiteral("org.bervasto.Test");

class DesktopNotifications : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariable("BERVASTO_KEYRING_SESSION") != QLatin1String("none"))
            GTEST_SKIP() << "runs only inside with_keyring.sh none";
        plugin = std::make_unique<plugins::NotificationsPlugin>(hub.platform(), nullptr);
    }

    void TearDown() override
    {
        if (server.state() != QProcess::NotRunning) {
            server.terminate();
            server.waitForFinished(10000);
        }
    }

    void startServer(const QStringList& arguments = {})
    {
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.start(QStringLiteral("/usr/bin/python3"),
            QStringList { QStringLiteral(BERVASTO_NOTIFICATION_DAEMON) } + arguments);
        ASSERT_TRUE(spinUntil([] {
            return QDBusConnection::sessionBus().interface()->isServiceRegistered(kServer).value();
        })) << "the notification server did not take its name";
    }

    QList<Shown> shown()
    {
        const QDBusMessage answer = QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall(kServer, kPath, kTest, QStringLiteral("Shown")));
        EXPECT_EQ(answer.type(), QDBusMessage::ReplyMessage) << answer.errorMessage().toStdString();
        QList<Shown> result;
        if (answer.arguments().isEmpty())
            return result;
        const auto list = answer.arguments().at(0).value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            Shown s;
            int timeout = 0;
            list.beginStructure();
            list >> s.id >> s.appName >> s.replacesId >> s.summary >> s.body >> s.actions >> timeout;
            list.endStructure();
            result.append(s);
        }
        list.endArray();
        return result;
    }

    bool click(uint id, const QString& action)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(kServer, kPath, kTest, QStringLiteral("Click"));
        call << id << action;
        const QDBusMessage answer = QDBusConnection::sessionBus().call(call);
        return answer.type() == QDBusMessage::ReplyMessage && answer.arguments().value(0).toBool();
    }

    channels::ChannelHub hub;
    std::unique_ptr<plugins::NotificationsPlugin> plugin;
    std::shared_ptr<const platform::NotificationClient> client
        = std::make_shared<const platform::NotificationClient>(hub.module());
    QProcess server;
};

// Builds a reminder with a fixed title and the given id, time and body; its last value is
// "case:case-" followed by the id, so the id "later" gives "case:case-later".
Reminder reminderAt(const QString& id, const QDateTime& time, const QString& body = QStringLiteral("مرافعة"))
{
    return { id, QStringLiteral("جلسة قادمة"), body, time, QStringLiteral("case:case-") + id };
}

// The reminder is set 60 minutes before a 10:00 hearing, so it is due at 09:00. The clock starts
// 1.5 s before that, so the reminder comes due about 1.5 s of real time after the test begins.
TEST_F(DesktopNotifications, ASessionReminderArrivesAtItsMomentAndOpensItsCase)
{
    startServer();
    // A hearing at 10:00 with its reminder an hour before; the clock runs from a moment and a half
    // before 09:00.
    const QDateTime hearing(QDate(2031, 3, 4), QTime(10, 0));
    // The reminder's moment: 10:00 minus 3600 s is 09:00.
    const QDateTime moment = hearing.addSecs(-3600);
    auto clock = std::make_shared<ShiftedClock>(moment.addMSecs(-1500));
    auto scheduler = std::make_shared<DesktopNotificationScheduler>(clock, client);
    const ReminderService service(scheduler, clock);
    const Session session = Session::create(QStringLiteral("case-7"), hearing)
                                .copyWith({ .purpose = QStringLiteral("مرافعة ختامية"), .reminderMinutesBefore = 60 });
    // One session and empty other lists, so exactly one desktop reminder is expected.
    await(service.sync({ session }, {}, {}));
    ASSERT_EQ(scheduler->scheduled().size(), 1);

    QDateTime arrived;
    // Polls the server and records the injected clock's time when the first notification appears.
    // That time is then checked against the moment, so the test fails if the notification came
    // early.
    ASSERT_TRUE(spinUntil([&] {
        if (!shown().isEmpty())
            arrived = clock->now();
        return arrived.isValid();
    })) << "no notification reached the server";
    EXPECT_GE(arrived, moment) << "shown before its moment";
    const QList<Shown> seen = shown();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].appName, QStringLiteral("Bervasto"));
    EXPECT_EQ(seen[0].summary, QStringLiteral("جلسة قادمة"));
    EXPECT_EQ(seen[0].body, QStringLiteral("مرافعة ختامية"));
    // The server reports actions as a flat list of key and label pairs: the key "default" with the
    // label "فتح".
    EXPECT_THAT(seen[0].actions, ::testing::ElementsAre(QStringLiteral("default"), QStringLiteral("فتح")));

    // The spy is attached before the click so that an opened signal sent quickly after the click
    // is still recorded.
    QSignalSpy opened(scheduler.get(), &DesktopNotificationScheduler::opened);
    ASSERT_TRUE(click(seen[0].id, QStringLiteral("default")));
    ASSERT_TRUE(spinUntil([&] { return !opened.isEmpty(); })) << "the click opened nothing";
    EXPECT_EQ(opened.at(0).at(0).toString(), QStringLiteral("case:case-7"));

    // Rebuilt after an edit, nothing is shown again.
    await(scheduler->reconcile({ reminderAt(QStringLiteral("later"), clock->now().addSecs(3600)) }));
    await(scheduler->reconcile({}));
    EXPECT_EQ(shown().size(), 1);
}

// Two reminders 600 ms and 900 ms after the clock's start. Only the one still listed by the later
// reconcile calls should reach the server, and only once.
TEST_F(DesktopNotifications, OnlyWhatTheLastReconcileHoldsIsShownOnce)
{
    startServer();
    const QDateTime start(QDate(2031, 3, 4), QTime(8, 0));
    auto clock = std::make_shared<ShiftedClock>(start);
    DesktopNotificationScheduler scheduler(clock, client);
    await(scheduler.reconcile({ reminderAt(QStringLiteral("dropped"), start.addMSecs(600)),
        reminderAt(QStringLiteral("kept"), start.addMSecs(900), QStringLiteral("باقية")) }));
    // The session of the first was deleted before its moment.
    await(scheduler.reconcile({ reminderAt(QStringLiteral("kept"), start.addMSecs(900), QStringLiteral("باقية")) }));
    ASSERT_TRUE(spinUntil([&] { return !shown().isEmpty(); }));
    // The same list again (any edit rebuilds it) shows nothing twice.
    await(scheduler.reconcile({ reminderAt(QStringLiteral("kept"), start.addMSecs(900), QStringLiteral("باقية")) }));
    // Lets a pending timer or D-Bus reply run before counting, so a second showing would appear in
    // the count.
    QCoreApplication::processEvents();
    const QList<Shown> seen = shown();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].body, QStringLiteral("باقية"));
}

// The same body goes to a plain-text server and to a server started with --markup. Only the second
// server should get it with <, > and & escaped as entities.
TEST_F(DesktopNotifications, RecordTextStaysPlainOnEveryServer)
{
    const QString body = QStringLiteral("شركة <b>النيل</b> & أولاده");
    struct Case {
        QStringList arguments;
        QString expected;
    };
    for (const Case& c : { Case { {}, body },
             Case { { QStringLiteral("--markup") }, QStringLiteral("شركة &lt;b&gt;النيل&lt;/b&gt; &amp; أولاده") } }) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        // A new plug-in asks the new server what it reads.
        plugin.reset();
        plugin = std::make_unique<plugins::NotificationsPlugin>(hub.platform(), nullptr);
        startServer(c.arguments);
        EXPECT_TRUE(await(client->show(QStringLiteral("companyDoc:1"), QStringLiteral("تجديد السجل التجاري"), body)));
        const QList<Shown> seen = shown();
        ASSERT_EQ(seen.size(), 1);
        EXPECT_EQ(seen[0].body, c.expected);
        // The name must be free before the next case, because startServer only waits for the name
        // to be registered, and an old server could already satisfy that check.
        server.terminate();
        server.waitForFinished(10000);
        ASSERT_TRUE(
            spinUntil([] { return !QDBusConnection::sessionBus().interface()->isServiceRegistered(kServer).value(); }));
    }
}

// With no server on the bus, show throws PlatformException with the code "unavailable". The
// scheduler keeps its list through a missed moment, and a server started later shows the next
// reminder.
TEST_F(DesktopNotifications, WithoutAServerNothingIsShownAndNothingFails)
{
    try {
        await(client->show(QStringLiteral("session:1"), QStringLiteral("جلسة قادمة"), QStringLiteral("مرافعة")));
        ADD_FAILURE() << "a show without a server succeeded";
    } catch (const channels::PlatformException& e) {
        EXPECT_EQ(e.code(), QStringLiteral("unavailable"));
    }
    const QDateTime start(QDate(2031, 3, 4), QTime(8, 0));
    auto clock = std::make_shared<ShiftedClock>(start);
    DesktopNotificationScheduler scheduler(clock, client);
    // Due 100 ms after the start; the wait below lets 400 ms pass on the injected clock, well past
    // that moment.
    await(scheduler.reconcile({ reminderAt(QStringLiteral("a"), start.addMSecs(100)) }));
    // Its moment passes with no one to show it to; the scheduler still holds the list.
    ASSERT_TRUE(spinUntil([&] { return clock->now() > start.addMSecs(400); }));
    EXPECT_EQ(scheduler.scheduled().size(), 1);
    // A server that comes later shows the next one.
    startServer();
    // Set 200 ms ahead of the current injected time, so it falls due only after the server is up.
    await(scheduler.reconcile({ reminderAt(QStringLiteral("b"), clock->now().addMSecs(200)) }));
    ASSERT_TRUE(spinUntil([&] { return !shown().isEmpty(); }));
}

} // namespace
