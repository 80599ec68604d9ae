/*
 * Tests the in-memory notification scheduler and the provider that hands it out. `reconcile`
 * replaces the whole set of scheduled reminders with the given list, keyed by reminder id. The
 * provider gives one shared instance per container. `Reminder` values compare and hash by their
 * fields.
 */
#include "core/di/container.h"
#include "core/notifications/notification_scheduler.h"
#include "support/run.h"

#include <gtest/gtest.h>

namespace bervasto {
namespace {

// Only the id and title vary; body, time and target are fixed, so two reminders differ only in
// those two fields.
Reminder reminder(const char* id, const char* title)
{
    return Reminder { QString::fromLatin1(id), QString::fromUtf8(title), QStringLiteral("body"),
        QDateTime(QDate(2026, 5, 1), QTime(9, 0)), QStringLiteral("case:1") };
}

TEST(FakeNotificationSchedulerTest, HoldsExactlyTheLastReconciledList)
{
    FakeNotificationScheduler scheduler;
    EXPECT_TRUE(scheduler.scheduled().isEmpty());
    // The id "session:a" appears twice; the later entry wins, leaving 2 scheduled reminders with
    // the title of the third entry.
    test::await(
        scheduler.reconcile({ reminder("session:a", "أ"), reminder("task:b", "ب"), reminder("session:a", "ج") }));
    ASSERT_EQ(scheduler.scheduled().size(), 2);
    EXPECT_EQ(scheduler.scheduled().value(QStringLiteral("session:a")).title, QStringLiteral("ج"));
    // The set is replaced rather than merged: the earlier ids are gone after this call.
    test::await(scheduler.reconcile({ reminder("doc:c", "د") }));
    EXPECT_EQ(scheduler.scheduled().keys(), QStringList { QStringLiteral("doc:c") });
    test::await(scheduler.reconcile({}));
    EXPECT_TRUE(scheduler.scheduled().isEmpty());
}

TEST(FakeNotificationSchedulerTest, OneSharedSchedulerPerScope)
{
    di::ProviderContainer c;
    // Two reads from the same container give the same pointer, so every reader shares one
    // scheduler.
    EXPECT_EQ(c.read(notificationSchedulerProvider), c.read(notificationSchedulerProvider));
    EXPECT_NE(dynamic_cast<FakeNotificationScheduler*>(c.read(notificationSchedulerProvider).get()), nullptr);
    EXPECT_EQ(reminder("a", "x"), reminder("a", "x"));
    // Equal reminders must hash equally so they can be used as hash keys.
    EXPECT_EQ(qHash(reminder("a", "x")), qHash(reminder("a", "x")));
    EXPECT_NE(reminder("a", "x"), reminder("a", "y"));
}

} // namespace
} // namespace bervasto
