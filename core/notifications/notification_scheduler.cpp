#include "core/notifications/notification_scheduler.h"

#include "core/di/container.h"

namespace bervasto {

QCoro::Task<void> FakeNotificationScheduler::reconcile(QList<Reminder> reminders)
{
    scheduled_.clear();
    // A later reminder with the same id replaces an earlier one.
    for (const Reminder& reminder : reminders)
        scheduled_.insert(reminder.id, reminder);
    co_return;
}

const di::Provider<std::shared_ptr<NotificationScheduler>> notificationSchedulerProvider {
    "notificationSchedulerProvider",
    [](di::Ref) -> std::shared_ptr<NotificationScheduler> { return std::make_shared<FakeNotificationScheduler>(); }
};

} // namespace bervasto
