#pragma once

#include "core/di/provider.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>

namespace bervasto {

// One upcoming reminder of a session, a task or a company paper.
struct Reminder {
    QString id; // the kind's prefix and the record's id
    QString title;
    QString body;
    QDateTime time;
    QString payload; // what the reminder leads to: a case, a task or a client

    friend bool operator==(const Reminder&, const Reminder&) = default;
    friend size_t qHash(const Reminder& r, size_t seed = 0)
    {
        return qHashMulti(seed, r.id, r.title, r.body, r.time, r.payload);
    }
};

class NotificationScheduler {
public:
    virtual ~NotificationScheduler() = default;
    // Makes the scheduled reminders equal to the given list.
    virtual QCoro::Task<void> reconcile(QList<Reminder> reminders) = 0;
};

// Keeps the current reminders in memory by id; nothing reaches the operating system. The tests
// and a module without a desktop use it.
class FakeNotificationScheduler final : public NotificationScheduler {
public:
    QCoro::Task<void> reconcile(QList<Reminder> reminders) override;
    const QHash<QString, Reminder>& scheduled() const { return scheduled_; }

private:
    QHash<QString, Reminder> scheduled_;
};

// By default a new, empty FakeNotificationScheduler; start-up overrides it with another.
extern const di::Provider<std::shared_ptr<NotificationScheduler>> notificationSchedulerProvider;

} // namespace bervasto
