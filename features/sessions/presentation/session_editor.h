#pragma once

#include "core/di/container.h"
#include "features/common/presentation/record_editor.h"
#include "features/sessions/domain/session.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QString>
#include <QStringView>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace bervasto {

// What the session sheet holds: the hearing's day and time, the decision as its whole number, two
// texts as typed, the next hearing's day and the reminder lead in minutes (-1: none).
struct SessionForm {
    Q_GADGET
    QML_VALUE_TYPE(sessionForm)
    Q_PROPERTY(int hour MEMBER hour)
    Q_PROPERTY(int minute MEMBER minute)
    Q_PROPERTY(int decision MEMBER decision)
    Q_PROPERTY(QString purpose MEMBER purpose)
    Q_PROPERTY(QString notes MEMBER notes)

public:
    // Set through the editor's setDay(), setNextDay() and the reminder lead.
    QDate date;
    int hour = 0;
    int minute = 0;
    int decision = int(SessionDecision::none);
    QString purpose;
    QString notes;
    std::optional<QDate> nextDate;
    qint64 reminderLead = 1440;

    bool operator==(const SessionForm&) const = default;
};

// The value of the "مخصص…" choice: it opens the custom lead dialog and is never stored.
inline constexpr int kCustomLeadChoice = -2;

// A new session's form: the given moment's day, hour and minute, no decision, the default lead.
SessionForm newSessionForm(const QDateTime& now);
// The form of a stored session; a stored lead is kept whatever its value, an absent one is the
// default.
SessionForm sessionFormOf(const Session& session);
// The record a save stores: the loaded session (or a new one of the case) with the form's values,
// seconds 0, texts trimmed and blank ones absent, the lead always present.
Session sessionToStore(const std::optional<Session>& loaded, const QString& caseId, const SessionForm& form);

// The reminder drop-down's choices [{ value, label }]: the session leads, then `lead` when none of
// them holds it (labelled by reminderLeadLabel), then "مخصص…".
QVariantList sessionLeadOptions(qint64 lead);
// A custom lead typed in the dialog: a whole number above 0 in ASCII digits times the unit (1, 60
// or 1440 minutes); nothing for anything else, or for a lead too large to keep.
std::optional<int> customLeadMinutes(QStringView text, int unitMinutes);

// The session sheet's editor: loads the session once (or starts a new one of `caseId` now), keeps
// the form, stores or deletes it. In QML, `SessionEditor { caseId: ...; recordId: ... }`.
class SessionEditor : public BERVASTO_RECORD_EDITOR(SessionEditor, Session, SessionForm) {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString caseId READ caseId WRITE setCaseId NOTIFY inputChanged)
    Q_PROPERTY(int year READ year NOTIFY formChanged)
    Q_PROPERTY(int month READ month NOTIFY formChanged)
    Q_PROPERTY(int day READ day NOTIFY formChanged)
    // A time of day outside the clock leaves the time as it was, a decision's number that names
    // none the decision.
    Q_PROPERTY(bervasto::SessionForm form READ form WRITE setForm NOTIFY formChanged)
    Q_PROPERTY(bool hasNextDate READ hasNextDate NOTIFY formChanged)
    Q_PROPERTY(int nextYear READ nextYear NOTIFY formChanged)
    Q_PROPERTY(int nextMonth READ nextMonth NOTIFY formChanged)
    Q_PROPERTY(int nextDay READ nextDay NOTIFY formChanged)
    // A choice's minutes; kCustomLeadChoice is ignored here (the sheet opens the dialog). A QML
    // number is a double.
    Q_PROPERTY(double reminderLead READ reminderLeadNumber WRITE setReminderLeadNumber NOTIFY formChanged)
    Q_PROPERTY(QVariantList reminderOptions READ reminderOptions NOTIFY formChanged)
    Q_PROPERTY(QVariantList decisionOptions READ decisionOptions CONSTANT)

public:
    explicit SessionEditor(QObject* parent = nullptr);
    explicit SessionEditor(di::ProviderContainer& container, QObject* parent = nullptr);

    QString caseId() const { return caseId_; }
    void setCaseId(const QString& caseId);

    int year() const { return form_.date.year(); }
    int month() const { return form_.date.month(); }
    int day() const { return form_.date.day(); }
    bool hasNextDate() const { return form_.nextDate.has_value(); }
    int nextYear() const { return form_.nextDate ? form_.nextDate->year() : 0; }
    int nextMonth() const { return form_.nextDate ? form_.nextDate->month() : 0; }
    int nextDay() const { return form_.nextDate ? form_.nextDate->day() : 0; }
    qint64 reminderLead() const { return form_.reminderLead; }

    void setReminderLead(qint64 minutes);
    double reminderLeadNumber() const { return double(form_.reminderLead); }
    // Only a whole number of minutes within 64 bits is a lead; anything else is ignored.
    void setReminderLeadNumber(double minutes);

    // A picked day (the time of day stays); a day outside the calendar is ignored.
    Q_INVOKABLE void setDay(int year, int month, int day);
    Q_INVOKABLE void setTime(int hour, int minute);
    // The next hearing's day; once set it can be changed, not cleared.
    Q_INVOKABLE void setNextDay(int year, int month, int day);
    // The custom dialog's "تم": true when the text made a lead, which then is the lead.
    Q_INVOKABLE bool applyCustomLead(const QString& text, int unitMinutes);

    QVariantList reminderOptions() const { return sessionLeadOptions(form_.reminderLead); }
    QVariantList decisionOptions() const { return enumOptions<SessionDecision>(); }

private:
    friend class RecordEditorFlow<SessionEditor, Session, SessionForm>;
    void presetForm(const QString& preset);
    static const RecordEditing<Session, SessionForm> editing;
    SessionForm accepted(SessionForm next) const;
    Session recordToStore() const { return sessionToStore(loaded_, caseId_, form_); }

    QString caseId_;
};

} // namespace bervasto
