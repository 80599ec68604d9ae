/*
 * Turns a company paper into the texts its rows and sheet show: the expiry label counted in local
 * calendar days, a one-line summary, an attachment's subtitle, and the reminder choices mapped to
 * and from stored lead minutes. It also maps each CompanyDocField to a pointer to the matching
 * CompanyDocument member. The sheet can then read and write any field by number through one switch
 * for text fields and one for date fields. A field with no member of that sort reads as absent and
 * ignores writes.
 */
#include "features/companies/presentation/company_doc_view.h"

#include "core/notifications/reminder_leads.h"
#include "core/util/formats.h"

#include <QStringList>

namespace bervasto {

qint64 daysBetween(const QDateTime& now, const QDateTime& until)
{
    // Both moments go to local time before their dates are taken, so 23:30 today and 00:10
    // tomorrow are one day apart, and a short or long daylight-saving day still counts as one.
    return now.toLocalTime().date().daysTo(until.toLocalTime().date());
}

std::optional<ExpiryLabel> expiryLabel(const CompanyDocument& doc, const QDateTime& now)
{
    if (!tracksValidity(doc.kind) || !doc.validTo)
        return std::nullopt;
    // Negative days are expired and zero is today; the urgency test below marks all of these and
    // any count up to 30. For example, 30 days left is urgent and 45 days left is not.
    const qint64 days = daysBetween(now, *doc.validTo);
    QString text;
    if (days < 0)
        text = QStringLiteral("منتهي");
    else if (days == 0)
        text = QStringLiteral("ينتهي اليوم");
    else
        text = QStringLiteral("باقي ") + arabicNumber(days) + QStringLiteral(" يوم");
    return ExpiryLabel { text, days <= 30 };
}

QString paperSummary(const CompanyDocument& doc, const ArabicDateFormatter& dates)
{
    QStringList parts;
    // The parts keep this fixed order, and only the present ones are joined.
    for (const auto& part : { doc.name, doc.number, doc.issuingBody, doc.court })
        if (part)
            parts.append(*part);
    if (!parts.isEmpty())
        return parts.join(QStringLiteral(" · "));
    // The date shows only when none of the four text parts is present, and the dash shows when the
    // date is absent too.
    return doc.date ? dates.mediumDate(*doc.date) : QStringLiteral("—");
}

QString attachmentSubtitle(const CompanyDocAttachmentMeta& meta, const ArabicDateFormatter& dates)
{
    QStringList parts;
    if (meta.attachmentNumber)
        parts.append(QStringLiteral("رقم المرفق: ") + *meta.attachmentNumber);
    // With both ends present the validity shows as a range; with one end it uses the from or the
    // until wording alone.
    if (meta.validFrom && meta.validTo)
        parts.append(QStringLiteral("من ") + dates.mediumDate(*meta.validFrom) + QStringLiteral(" إلى ")
            + dates.mediumDate(*meta.validTo));
    else if (meta.validFrom)
        parts.append(QStringLiteral("من ") + dates.mediumDate(*meta.validFrom));
    else if (meta.validTo)
        parts.append(QStringLiteral("حتى ") + dates.mediumDate(*meta.validTo));
    // With no number and no dates the subtitle is an empty string.
    return parts.join(QStringLiteral(" · "));
}

QStringList paperReminderLabels()
{
    // Index 0 is the default item, so lead i sits at index i + 1; paperReminderIndex and
    // paperReminderValue keep that same offset.
    QStringList labels { QStringLiteral("افتراضي (قبل شهر)") };
    for (const ReminderLead& lead : companyDocReminderLeads())
        labels.append(lead.label);
    return labels;
}

int paperReminderIndex(std::optional<int> stored)
{
    if (!stored)
        return 0;
    const auto& leads = companyDocReminderLeads();
    for (qsizetype i = 0; i < leads.size(); ++i)
        if (leads[i].minutes == *stored)
            return int(i) + 1;
    // A stored lead whose minutes match no listed lead shows as the default item, just like an
    // absent one.
    return 0;
}

std::optional<int> paperReminderValue(int index)
{
    const auto& leads = companyDocReminderLeads();
    // Index 0, a negative index or one past the end stores the lead absent. With three leads,
    // index 3 stores the minutes of leads[2] and index 4 stores nothing.
    if (index <= 0 || index > leads.size())
        return std::nullopt;
    return leads[index - 1].minutes;
}

std::optional<QString> storedText(const QString& typed)
{
    const QString trimmed = typed.trimmed();
    // Whitespace-only input becomes absent rather than an empty string.
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

namespace {

// Returns a pointer to the text member for the field; date fields and any other value give
// nullptr, which callers treat as "no such text field".
std::optional<QString> CompanyDocument::*textMember(CompanyDocField field)
{
    switch (field) {
    case CompanyDocField::number: return &CompanyDocument::number;
    case CompanyDocField::registrationNumber: return &CompanyDocument::registrationNumber;
    case CompanyDocField::renewalNumber: return &CompanyDocument::renewalNumber;
    case CompanyDocField::issuingBody: return &CompanyDocument::issuingBody;
    case CompanyDocField::filingCenter: return &CompanyDocument::filingCenter;
    case CompanyDocField::court: return &CompanyDocument::court;
    case CompanyDocField::name: return &CompanyDocument::name;
    case CompanyDocField::category: return &CompanyDocument::category;
    default: return nullptr;
    }
}

std::optional<QDateTime> CompanyDocument::*dateMember(CompanyDocField field)
{
    switch (field) {
    case CompanyDocField::date: return &CompanyDocument::date;
    case CompanyDocField::validFrom: return &CompanyDocument::validFrom;
    case CompanyDocField::validTo: return &CompanyDocument::validTo;
    default: return nullptr;
    }
}

} // namespace

bool isDateField(CompanyDocField field)
{
    return dateMember(field) != nullptr;
}

std::optional<QString> textField(const CompanyDocument& doc, CompanyDocField field)
{
    const auto member = textMember(field);
    // A field without a text member reads as absent.
    return member ? doc.*member : std::nullopt;
}

void setTextField(CompanyDocument& doc, CompanyDocField field, std::optional<QString> value)
{
    if (const auto member = textMember(field))
        doc.*member = std::move(value);
}

std::optional<QDateTime> dateField(const CompanyDocument& doc, CompanyDocField field)
{
    const auto member = dateMember(field);
    return member ? doc.*member : std::nullopt;
}

void setDateField(CompanyDocument& doc, CompanyDocField field, QDateTime value)
{
    // The optional member becomes present holding `value`, whatever that QDateTime holds; a field
    // without a date member is left untouched.
    if (const auto member = dateMember(field))
        doc.*member = std::move(value);
}

} // namespace bervasto
