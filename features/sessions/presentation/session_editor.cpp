/*
 * Turns sessions into the editor's form and back, and drives the session editor over the shared
 * record-editing flow. newSessionForm and sessionFormOf fill a SessionForm in local time from a
 * moment or a stored session; sessionToStore merges a form into the loaded session or a new one;
 * the lead helpers build the reminder menu and check custom entries. The editor's setters pass
 * each change through change or setForm, and accepted keeps hour, minute and decision within range
 * before a form is taken.
 */
#include "features/sessions/presentation/session_editor.h"

#include "bervasto/base/errors.h"
#include "core/notifications/reminder_leads.h"
#include "core/util/formats.h"
#include "core/util/integers.h"
#include "features/sessions/application/sessions_controller.h"
#include "features/sessions/application/sessions_providers.h"

#include <QDateTime>
#include <QTime>
#include <QVariantMap>

#include <cmath>
#include <limits>

namespace bervasto {

namespace {

// Lead values travel to QML as doubles inside a Choice.
QVariant option(qint64 minutes, const QString& label)
{
    return QVariant::fromValue(Choice { double(minutes), label });
}

QString leadLabel(qint64 minutes)
{
    // reminderLeadLabel takes an int, so only leads that fit one reach it; a lead of 3,000,000,000
    // minutes is named below instead.
    if (minutes >= std::numeric_limits<int>::min() && minutes <= std::numeric_limits<int>::max())
        return reminderLeadLabel(int(minutes));
    // Only a peer can store a lead this large: named in minutes.
    return QStringLiteral("قبل ") + arabicNumber(minutes) + QStringLiteral(" دقيقة");
}

// The local moment of a day and time. A time a clock change skipped (00:30 on a day that starts at
// 01:00) is read with the offset before the change, so it lands as far past the change.
QDateTime localMoment(QDate day, QTime time)
{
    QDateTime moment(day, time, Qt::LocalTime);
    if (moment.isValid())
        return moment;
    // Example: with an offset of +2h before and +3h after a change at 01:00, 00:30 read as UTC
    // less 2h is 22:30 UTC the day before, which is 01:30 local.
    const int offsetBefore = day.startOfDay().addSecs(-1).offsetFromUtc();
    return QDateTime(day, time, Qt::UTC).addSecs(-offsetBefore).toLocalTime();
}

} // namespace

SessionForm newSessionForm(const QDateTime& now)
{
    // Seconds are dropped: only day, hour and minute enter the form.
    const QDateTime local = now.toLocalTime();
    SessionForm form;
    form.date = local.date();
    form.hour = local.time().hour();
    form.minute = local.time().minute();
    form.reminderLead = kDefaultSessionLead;
    return form;
}

SessionForm sessionFormOf(const Session& s)
{
    // Day, hour and minute come from the stored moment through newSessionForm; the default lead it
    // sets is replaced below.
    SessionForm form = newSessionForm(s.date);
    form.decision = int(s.decision);
    form.purpose = s.purpose.value_or(QString());
    form.notes = s.notes.value_or(QString());
    // An absent or invalid next date leaves the form's nextDate unset.
    if (s.nextDate && s.nextDate->isValid())
        form.nextDate = s.nextDate->toLocalTime().date();
    form.reminderLead = s.reminderMinutesBefore.value_or(kDefaultSessionLead);
    return form;
}

Session sessionToStore(const std::optional<Session>& loaded, const QString& caseId, const SessionForm& form)
{
    const QTime time(form.hour, form.minute, 0);
    // Example: a stored 10:15:42 with the form still on that day at 10:15 keeps 10:15:42; moving
    // the minute to 16 gives 10:16:00.
    const bool sameMoment = loaded && loaded->date.isValid() && loaded->date.toLocalTime().date() == form.date
        && loaded->date.toLocalTime().time().hour() == form.hour
        && loaded->date.toLocalTime().time().minute() == form.minute;
    // An unchanged day and time keep the stored moment, seconds included.
    const QDateTime combined = sameMoment ? loaded->date : localMoment(form.date, time);
    // A new session gets its id from Session::create; a loaded one keeps its id and every field
    // not set below, such as isStarred.
    Session out = loaded ? *loaded : Session::create(caseId, combined);
    out.date = combined;
    out.decision = SessionDecision(form.decision);
    out.purpose = trimmedOrAbsent(form.purpose);
    out.notes = trimmedOrAbsent(form.notes);
    // The next date goes through keptDay with the loaded value and the form's day taken at its
    // start.
    out.nextDate = keptDay(loaded ? loaded->nextDate : std::nullopt,
        form.nextDate ? std::optional<QDateTime>(form.nextDate->startOfDay()) : std::nullopt);
    out.reminderMinutesBefore = form.reminderLead;
    return out;
}

QVariantList sessionLeadOptions(qint64 lead)
{
    QVariantList out;
    bool listed = false;
    for (const ReminderLead& choice : sessionReminderLeads()) {
        out.append(option(choice.minutes, choice.label));
        listed = listed || choice.minutes == lead;
    }
    // Example: a stored lead of 90 minutes that is not among the standard leads is added after
    // them with its own label, so the menu can show the current value; the custom entry always
    // comes last.
    if (!listed)
        out.append(option(lead, leadLabel(lead)));
    out.append(option(kCustomLeadChoice, QStringLiteral("مخصص…")));
    return out;
}

std::optional<int> customLeadMinutes(QStringView text, int unitMinutes)
{
    // Only minutes, hours and days are accepted as units.
    if (unitMinutes != 1 && unitMinutes != 60 && unitMinutes != 1440)
        return std::nullopt;
    qint64 value = 0;
    try {
        // Text that does not parse as a 64-bit integer gives nullopt rather than an exception.
        value = parseInt64(text.trimmed());
    } catch (const FormatException&) {
        return std::nullopt;
    }
    // The bound keeps value times unit within int: in days, 1491308 passes (2147483520 minutes)
    // and 1491309 is refused; zero and negatives are refused too.
    if (value <= 0 || value > std::numeric_limits<int>::max() / unitMinutes)
        return std::nullopt;
    return int(value * unitMinutes);
}

SessionEditor::SessionEditor(QObject* parent)
    : RecordEditorFlow(parent)
{
}

SessionEditor::SessionEditor(di::ProviderContainer& container, QObject* parent)
    : RecordEditorFlow(container, parent)
{
}

void SessionEditor::setCaseId(const QString& caseId)
{
    if (caseId_ == caseId)
        return;
    caseId_ = caseId;
    emit inputChanged();
}

void SessionEditor::setReminderLead(qint64 minutes)
{
    // The menu's custom entry is a marker, not a lead: picking it stores nothing, and
    // applyCustomLead sets the value afterwards.
    if (minutes == kCustomLeadChoice)
        return;
    change(form_.reminderLead, minutes);
}

void SessionEditor::setReminderLeadNumber(double minutes)
{
    // -2^63 and 2^63 are exact doubles; 2^63 itself is already out of range.
    constexpr double bound = 9223372036854775808.0;
    // QML hands numbers over as doubles: NaN, infinities, fractions and values outside qint64 are
    // ignored rather than truncated.
    if (!std::isfinite(minutes) || std::trunc(minutes) != minutes || minutes < -bound || minutes >= bound)
        return;
    setReminderLead(qint64(minutes));
}

void SessionEditor::setDay(int year, int month, int day)
{
    const QDate picked(year, month, day);
    // An impossible date such as 30 February is ignored and the form keeps its day.
    if (picked.isValid())
        change(form_.date, picked);
}

void SessionEditor::setTime(int hour, int minute)
{
    SessionForm next = form_;
    next.hour = hour;
    next.minute = minute;
    // Both fields change in one candidate form passed to setForm rather than as two separate
    // changes.
    setForm(next);
}

void SessionEditor::setNextDay(int year, int month, int day)
{
    const QDate picked(year, month, day);
    if (picked.isValid())
        change(form_.nextDate, std::optional<QDate>(picked));
}

bool SessionEditor::applyCustomLead(const QString& text, int unitMinutes)
{
    const std::optional<int> minutes = customLeadMinutes(text, unitMinutes);
    if (!minutes)
        return false;
    change(form_.reminderLead, qint64(*minutes));
    return true;
}

SessionForm SessionEditor::accepted(SessionForm next) const
{
    // A pair that is no time of day, such as 24:00 or 10:60, keeps the current hour and minute.
    if (!QTime::isValid(next.hour, next.minute, 0)) {
        next.hour = form_.hour;
        next.minute = form_.minute;
    }
    // The decision goes through namedOr with the current decision as its fallback.
    next.decision = namedOr<SessionDecision>(next.decision, form_.decision);
    return next;
}

void SessionEditor::presetForm(const QString&)
{
    // The argument is not used: each new session starts at the current moment with the default
    // lead.
    form_ = newSessionForm(QDateTime::currentDateTime());
}

// Sessions are read through the repository provider, and added and removed through the controller
// provider.
const RecordEditing<Session, SessionForm> SessionEditor::editing {
    .read = readingThrough<Session>(sessionsRepositoryProvider),
    .write = addingThrough(sessionsControllerProvider),
    .formOf = sessionFormOf,
    .remove = removingThrough(sessionsControllerProvider),
};

} // namespace bervasto

#include "moc_session_editor.cpp"
