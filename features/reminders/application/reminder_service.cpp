/*
 * Builds the list of future notifications from sessions, tasks and company papers and hands it to
 * the scheduler. Each item picks a lead in minutes: its own reminderMinutesBefore, or else the
 * service's default for that kind. An item whose lead is -1 is skipped. Otherwise the lead is
 * counted back from a base time with overflow checks, and only times after the clock's now are
 * kept. sync builds the list synchronously, then awaits the scheduler's reconcile with it.
 */
#include "features/reminders/application/reminder_service.h"

#include "core/util/clock.h"
#include "features/companies/domain/company_document.h"
#include "features/reminders/domain/company_doc_kind_labels.h"
#include "features/sessions/domain/session.h"
#include "features/tasks/domain/task.h"

#include <QTime>

#include <optional>

namespace bervasto {

namespace {

// A lead of -1, whether stored on the item or set as the default, turns off the reminder for that
// item.
constexpr qint64 kNoReminder = -1;

// `base` moved back by `lead` minutes of elapsed time; none when the result cannot be held (a
// stored lead far outside any real choice).
std::optional<QDateTime> countBack(const QDateTime& base, qint64 lead)
{
    qint64 seconds = 0;
    // Each step is overflow-checked: minutes to seconds, seconds to milliseconds, then the
    // subtraction from the epoch time. Any overflow drops the reminder instead of wrapping. A lead
    // of 30 on a session at 10:00 gives 09:30.
    if (!base.isValid() || __builtin_mul_overflow(lead, qint64(60), &seconds))
        return std::nullopt;
    qint64 millis = 0;
    if (__builtin_mul_overflow(seconds, qint64(1000), &millis))
        return std::nullopt;
    qint64 at = 0;
    if (__builtin_sub_overflow(base.toMSecsSinceEpoch(), millis, &at))
        return std::nullopt;
    // The result is built in local time and checked again, because a representable count of
    // milliseconds can still give an invalid QDateTime.
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(at, Qt::LocalTime);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

// 09:00 local time on the calendar day of `day`, whatever its time of day.
QDateTime nineOnDayOf(const QDateTime& day)
{
    // Converting to local time first means a UTC time takes its local date: 23:30 UTC on the 4th,
    // in UTC+2, becomes 09:00 on the 5th.
    return QDateTime(day.toLocalTime().date(), QTime(9, 0), Qt::LocalTime);
}

} // namespace

ReminderService::ReminderService(std::shared_ptr<NotificationScheduler> scheduler, std::shared_ptr<const Clock> clock,
    qint64 sessionLead, qint64 taskLead, qint64 companyDocLead)
    : scheduler_(std::move(scheduler))
    , clock_(std::move(clock))
    , sessionLead_(sessionLead)
    , taskLead_(taskLead)
    , companyDocLead_(companyDocLead)
{
}

QList<Reminder> ReminderService::buildReminders(
    const QList<Session>& sessions, const QList<Task>& tasks, const QList<CompanyDocWithClient>& companyDocs) const
{
    const QDateTime now = clock_->now();
    QList<Reminder> reminders;
    // now is read once, so every item is compared with the same instant; a time equal to now is
    // dropped.
    const auto keep = [&](const std::optional<QDateTime>& time) { return time && *time > now; };

    for (const Session& session : sessions) {
        // A per-item value overrides the default, including -1 to switch off one session.
        const qint64 lead = session.reminderMinutesBefore.value_or(sessionLead_);
        if (lead == kNoReminder)
            continue;
        const std::optional<QDateTime> time = countBack(session.date, lead);
        if (!keep(time))
            continue;
        // Ids carry a kind prefix, so a session and a task with the same id still differ. The link
        // points at the session's case.
        reminders.append({ QStringLiteral("session:") + session.id, QStringLiteral("جلسة قادمة"),
            session.purpose.value_or(QStringLiteral("لديك جلسة قادمة")), *time,
            QStringLiteral("case:") + session.caseId });
    }

    for (const Task& task : tasks) {
        const qint64 lead = task.reminderMinutesBefore.value_or(taskLead_);
        // Done tasks and tasks without a due day never get a reminder.
        if (task.done || !task.dueAt || lead == kNoReminder)
            continue;
        // The task lead counts back from 09:00 of the due day: a lead of 1440 minutes gives 09:00
        // on the day before.
        const std::optional<QDateTime> time = countBack(nineOnDayOf(*task.dueAt), lead);
        if (!keep(time))
            continue;
        reminders.append({ QStringLiteral("task:") + task.id, QStringLiteral("مهمة مستحقة"), task.title, *time,
            QStringLiteral("task:") + task.id });
    }

    for (const CompanyDocWithClient& entry : companyDocs) {
        const CompanyDocument& doc = entry.doc;
        const qint64 lead = doc.reminderMinutesBefore.value_or(companyDocLead_);
        if (!doc.validTo || lead == kNoReminder)
            continue;
        const std::optional<QDateTime> time = countBack(nineOnDayOf(*doc.validTo), lead);
        if (!keep(time))
            continue;
        // The kind label is used in the title, and also as the body text when the paper has no
        // name.
        const QString kind = reminderKindLabel(doc.kind);
        reminders.append({ QStringLiteral("companyDoc:") + doc.id, QStringLiteral("تجديد ") + kind,
            entry.clientName + QStringLiteral(" — ") + doc.name.value_or(kind), *time,
            QStringLiteral("client:") + doc.clientId });
    }
    return reminders;
}

QCoro::Task<void> ReminderService::sync(
    const QList<Session>& sessions, const QList<Task>& tasks, const QList<CompanyDocWithClient>& companyDocs) const
{
    // Built before the first suspension: the lists are the caller's.
    QList<Reminder> reminders = buildReminders(sessions, tasks, companyDocs);
    // Copying the shared_ptr into the coroutine frame keeps the scheduler alive across the await,
    // even if this service is destroyed first.
    const std::shared_ptr<NotificationScheduler> scheduler = scheduler_;
    co_await scheduler->reconcile(std::move(reminders));
}

} // namespace bervasto
