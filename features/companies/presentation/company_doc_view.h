#pragma once

#include "features/companies/domain/company_document.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace bervasto {

class ArabicDateFormatter;

// A paper's expiry as its row shows it: the text and whether it is near (30 days or less, expired
// included).
struct ExpiryLabel {
    QString text;
    bool urgent = false;

    friend bool operator==(const ExpiryLabel&, const ExpiryLabel&) = default;
};

// Calendar days from the local day of `now` to the local day of `until`: a daylight-saving day
// is still one day.
qint64 daysBetween(const QDateTime& now, const QDateTime& until);
// "منتهي", "ينتهي اليوم" or "باقي N يوم"; nothing for a kind without validity or a paper
// without an expiry.
std::optional<ExpiryLabel> expiryLabel(const CompanyDocument& doc, const QDateTime& now);

// The name, number, issuing body and court, those present, joined by " · "; else the date, or "—".
QString paperSummary(const CompanyDocument& doc, const ArabicDateFormatter& dates);

// "رقم المرفق: N" and the validity ("من … إلى …", "من …", "حتى …"), joined by " · ".
QString attachmentSubtitle(const CompanyDocAttachmentMeta& meta, const ArabicDateFormatter& dates);

// The paper sheet's reminder choices: the default item (absent lead), then the company paper
// leads. The index a stored lead shows (the default item for one outside the list) and the lead
// an index stores.
QStringList paperReminderLabels();
int paperReminderIndex(std::optional<int> stored);
std::optional<int> paperReminderValue(int index);

// The text a typed value stores: trimmed, blank as absent.
std::optional<QString> storedText(const QString& typed);

// The text and date fields of a paper by field.
std::optional<QString> textField(const CompanyDocument& doc, CompanyDocField field);
void setTextField(CompanyDocument& doc, CompanyDocField field, std::optional<QString> value);
std::optional<QDateTime> dateField(const CompanyDocument& doc, CompanyDocField field);
void setDateField(CompanyDocument& doc, CompanyDocField field, QDateTime value);
bool isDateField(CompanyDocField field);

} // namespace bervasto
