/*
 * Converts between stored police reports and the sheet's form, and drives the report sheet through
 * the shared record editor flow. The editing table reads through the repository provider and
 * writes, removes and restores through the controller provider. The editor derives the heading,
 * date buttons and picker days from form_, takes picked dates, and keeps choice numbers that name
 * no enum value from replacing the current ones.
 */
#include "features/police_reports/presentation/police_report_editor.h"

#include "features/police_reports/application/police_reports_controller.h"
#include "features/police_reports/application/police_reports_providers.h"

namespace bervasto {

PoliceReportForm policeReportFormOf(const PoliceReport& r)
{
    // Absent texts become "" so every text field of the form holds a string; the dates pass
    // through as optionals.
    return PoliceReportForm {
        .name = r.name,
        .reportNumber = r.reportNumber.value_or(QString()),
        .year = r.year.value_or(QString()),
        .notes = r.notes.value_or(QString()),
        .type = int(r.type),
        .role = int(r.role),
        .status = int(r.status),
        .reportDate = r.reportDate,
        .filingDate = r.filingDate,
    };
}

PoliceReport policeReportToStore(const std::optional<PoliceReport>& loaded, const PoliceReportForm& form)
{
    const QString name = form.name.trimmed();
    // Starting from the loaded report keeps every field the form does not hold, such as the id and
    // isStarred.
    PoliceReport out = loaded ? *loaded : PoliceReport::create(name);
    out.name = name;
    out.type = ReportType(form.type);
    out.role = ReportRole(form.role);
    out.status = ReportStatus(form.status);
    out.reportNumber = trimmedOrAbsent(form.reportNumber);
    out.year = trimmedOrAbsent(form.year);
    // keptDay is given the loaded date too, so the stored moment can stay while the form still
    // holds that day; a new report has none to keep.
    out.reportDate = keptDay(loaded ? loaded->reportDate : std::nullopt, form.reportDate);
    out.filingDate = keptDay(loaded ? loaded->filingDate : std::nullopt, form.filingDate);
    out.notes = trimmedOrAbsent(form.notes);
    return out;
}

PoliceReportEditor::PoliceReportEditor(QObject* parent)
    : RecordEditorFlow(parent)
{
}

PoliceReportEditor::PoliceReportEditor(di::ProviderContainer& container, QObject* parent)
    : RecordEditorFlow(container, parent)
{
}

QString PoliceReportEditor::heading() const
{
    return loaded_ ? QStringLiteral("تعديل المحضر") : QStringLiteral("محضر جديد");
}

QDateTime PoliceReportEditor::reportPickerDay() const
{
    return pickerStartDay(form_.reportDate);
}

QDateTime PoliceReportEditor::filingPickerDay() const
{
    return pickerStartDay(form_.filingDate);
}

QString PoliceReportEditor::reportDateText() const
{
    return dateButtonText(form_.reportDate, QStringLiteral("تاريخ المحضر"), QStringLiteral("المحضر: "));
}

QString PoliceReportEditor::filingDateText() const
{
    return dateButtonText(form_.filingDate, QStringLiteral("تاريخ الحفظ"), QStringLiteral("الحفظ: "));
}

void PoliceReportEditor::setReportDate(const QDateTime& day)
{
    // When pickedDay yields no day the call does nothing, which is why a date can be replaced but
    // never cleared.
    if (const std::optional<QDateTime> picked = pickedDay(day))
        change(form_.reportDate, picked);
}

void PoliceReportEditor::setFilingDate(const QDateTime& day)
{
    if (const std::optional<QDateTime> picked = pickedDay(day))
        change(form_.filingDate, picked);
}

PoliceReportForm PoliceReportEditor::accepted(PoliceReportForm next) const
{
    // Each choice is checked against its own enum: for example, a type of 99 that names no
    // ReportType keeps form_.type, while valid role and status numbers still pass through.
    next.type = namedOr<ReportType>(next.type, form_.type);
    next.role = namedOr<ReportRole>(next.role, form_.role);
    next.status = namedOr<ReportStatus>(next.status, form_.status);
    return next;
}

const RecordEditing<PoliceReport, PoliceReportForm> PoliceReportEditor::editing {
    .read = readingThrough<PoliceReport>(policeReportsRepositoryProvider),
    .write = addingThrough(policeReportsControllerProvider),
    .formOf = policeReportFormOf,
    .toStore = policeReportToStore,
    .remove = removingThrough(policeReportsControllerProvider),
    .restore = restoringThrough(policeReportsControllerProvider),
};

} // namespace bervasto

#include "moc_police_report_editor.cpp"
