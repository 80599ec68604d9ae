#pragma once

// The reminder leads an editor offers for sessions, tasks and company papers, and the label of a
// lead that none of them holds (a custom session lead).

#include <QList>
#include <QString>

#include <optional>

namespace bervasto {

struct ReminderLead {
    QString label;
    int minutes = -1; // -1: no reminder

    friend bool operator==(const ReminderLead&, const ReminderLead&) = default;
};

// Counts back from the session's date and time.
const QList<ReminderLead>& sessionReminderLeads();
// Counts back from 09:00 of the due day.
const QList<ReminderLead>& taskReminderLeads();
// Counts back from 09:00 of the day the paper's validity ends.
const QList<ReminderLead>& companyDocReminderLeads();

inline constexpr int kDefaultSessionLead = 1440;
inline constexpr int kDefaultTaskLead = 0;
inline constexpr int kDefaultCompanyDocLead = 43200;

// `minutes` when one of `options` holds it, else `fallback`.
int resolveReminderLead(std::optional<int> minutes, int fallback, const QList<ReminderLead>& options);
int resolveReminderLead(std::optional<int> minutes, int fallback);

// "قبل ٩٠ دقيقة", "قبل ٢ ساعتين", "قبل ١١ يوم"; under one minute "عند الموعد".
QString reminderLeadLabel(int minutes);

} // namespace bervasto
