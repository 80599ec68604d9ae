#pragma once

#include "bervasto/base/stream.h"
#include "core/notifications/notification_scheduler.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <chrono>
#include <memory>

namespace bervasto {

class Clock;

namespace platform {
class NotificationClient;
}

// Keeps the reminders in memory by id, as the fake does, and while the program runs hands each
// to the desktop's notifications at its time. Opening one announces its payload. Without a
// notification service nothing is shown and nothing fails.
class DesktopNotificationScheduler final : public QObject, public NotificationScheduler {
    Q_OBJECT

public:
    DesktopNotificationScheduler(std::shared_ptr<const Clock> clock,
        std::shared_ptr<const platform::NotificationClient> client, QObject* parent = nullptr);
    ~DesktopNotificationScheduler() override;

    QCoro::Task<void> reconcile(QList<Reminder> reminders) override;
    const QHash<QString, Reminder>& scheduled() const { return scheduled_; }

    // The timer never waits longer than this before it looks at the clock again, so a clock set
    // forward or a machine woken from sleep delivers what fell due meanwhile.
    static constexpr std::chrono::minutes kLongestWait { 10 };

signals:
    // The user opened a shown reminder: "case:<id>", "task:<id>" or "client:<id>".
    void opened(const QString& payload);

private:
    void deliverDue();
    void arm();
    void onClick(const QString& id);

    std::shared_ptr<const Clock> clock_;
    std::shared_ptr<const platform::NotificationClient> client_;
    QHash<QString, Reminder> scheduled_;
    // Shown this run, by id: what a click on it opens, and what is never shown twice.
    QHash<QString, Reminder> shown_;
    QTimer timer_;
    Subscription clicks_;
};

} // namespace bervasto
