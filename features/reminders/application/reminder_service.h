#pragma once

#include "core/notifications/notification_scheduler.h"
#include "core/notifications/reminder_leads.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <memory>

namespace bervasto {

class Clock;
struct CompanyDocWithClient;
struct Session;
struct Task;

// Turns the live sessions, tasks and company papers into the upcoming reminders and hands them to
// the scheduler. A lead is an absolute duration: a session's counts back from its date and time, a
// task's and a paper's from 09:00 local time of the due or expiry day.
class ReminderService {
public:
    ReminderService(std::shared_ptr<NotificationScheduler> scheduler, std::shared_ptr<const Clock> clock,
        qint64 sessionLead = kDefaultSessionLead, qint64 taskLead = kDefaultTaskLead,
        qint64 companyDocLead = kDefaultCompanyDocLead);

    // Sessions, then tasks, then papers, each in the order given; only those due strictly after
    // now (read once).
    QList<Reminder> buildReminders(
        const QList<Session>& sessions, const QList<Task>& tasks, const QList<CompanyDocWithClient>& companyDocs) const;
    QCoro::Task<void> sync(
        const QList<Session>& sessions, const QList<Task>& tasks, const QList<CompanyDocWithClient>& companyDocs) const;

private:
    std::shared_ptr<NotificationScheduler> scheduler_;
    std::shared_ptr<const Clock> clock_;
    qint64 sessionLead_;
    qint64 taskLead_;
    qint64 companyDocLead_;
};

} // namespace bervasto
