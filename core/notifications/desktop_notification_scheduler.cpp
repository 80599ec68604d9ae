#include "core/notifications/desktop_notification_scheduler.h"

#include "core/platform/notification_client.h"
#include "core/util/clock.h"

#include <algorithm>

namespace bervasto {

namespace {

// Started and not awaited: a desktop without a notification service simply shows nothing.
QCoro::Task<void> showQuietly(std::shared_ptr<const platform::NotificationClient> client, Reminder reminder)
{
    try {
        auto showing = client->show(reminder.id, reminder.title, reminder.body);
        co_await showing;
    } catch (...) {
    }
}

} // namespace

DesktopNotificationScheduler::DesktopNotificationScheduler(
    std::shared_ptr<const Clock> clock, std::shared_ptr<const platform::NotificationClient> client, QObject* parent)
    : QObject(parent)
    , clock_(std::move(clock))
    , client_(std::move(client))
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
        deliverDue();
        arm();
    });
    clicks_ = client_->clicks().listen([this](const QString& id) { onClick(id); });
}

DesktopNotificationScheduler::~DesktopNotificationScheduler() = default;

QCoro::Task<void> DesktopNotificationScheduler::reconcile(QList<Reminder> reminders)
{
    scheduled_.clear();
    // A later reminder with the same id replaces an earlier one.
    for (const Reminder& reminder : reminders)
        scheduled_.insert(reminder.id, reminder);
    arm();
    co_return;
}

void DesktopNotificationScheduler::deliverDue()
{
    const QDateTime now = clock_->now();
    QList<Reminder> due;
    for (const Reminder& reminder : std::as_const(scheduled_)) {
        const auto shown = shown_.constFind(reminder.id);
        if (reminder.time <= now && (shown == shown_.cend() || shown->time != reminder.time))
            due.append(reminder);
    }
    std::sort(due.begin(), due.end(), [](const Reminder& a, const Reminder& b) { return a.time < b.time; });
    for (const Reminder& reminder : std::as_const(due)) {
        shown_.insert(reminder.id, reminder);
        showQuietly(client_, reminder);
    }
}

void DesktopNotificationScheduler::arm()
{
    const QDateTime now = clock_->now();
    std::optional<QDateTime> next;
    for (const Reminder& reminder : std::as_const(scheduled_)) {
        const auto shown = shown_.constFind(reminder.id);
        if (shown != shown_.cend() && shown->time == reminder.time)
            continue;
        if (!next || reminder.time < *next)
            next = reminder.time;
    }
    if (!next) {
        timer_.stop();
        return;
    }
    const qint64 wait = std::clamp<qint64>(
        now.msecsTo(*next), 0, std::chrono::duration_cast<std::chrono::milliseconds>(kLongestWait).count());
    timer_.start(std::chrono::milliseconds(wait));
}

void DesktopNotificationScheduler::onClick(const QString& id)
{
    const auto shown = shown_.constFind(id);
    if (shown != shown_.cend())
        emit opened(shown->payload);
}

} // namespace bervasto
