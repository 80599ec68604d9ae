/*
 * Creates new police reports with fixed default choices and maps each report enum value to its
 * display label.
 */
#include "features/police_reports/domain/police_report.h"

#include "core/util/uuid.h"

namespace bervasto {

PoliceReport PoliceReport::create(QString name)
{
    // The designated initializers leave reportNumber, year, notes and both dates unset, so a fresh
    // report holds only its id, name and defaults; these defaults match PoliceReportForm's initial
    // choices.
    return PoliceReport {
        .id = newUuid(),
        .name = std::move(name),
        .type = ReportType::misdemeanor,
        .role = ReportRole::complainant,
        .status = ReportStatus::underInvestigation,
        .isStarred = false,
    };
}

QString label(ReportType type)
{
    switch (type) {
    case ReportType::administrative: return QStringLiteral("إداري");
    case ReportType::misdemeanor: return QStringLiteral("جنح");
    case ReportType::violations: return QStringLiteral("مخالفات");
    case ReportType::incidents: return QStringLiteral("عوارض");
    }
    // Reached only for a value that no case names; the caller then gets an empty label.
    return {};
}

QString label(ReportRole role)
{
    switch (role) {
    case ReportRole::complainant: return QStringLiteral("شاكي");
    case ReportRole::respondent: return QStringLiteral("مشكو في حقه");
    case ReportRole::defendant: return QStringLiteral("متهم");
    case ReportRole::victim: return QStringLiteral("مجني عليه");
    }
    return {};
}

QString label(ReportStatus status)
{
    switch (status) {
    case ReportStatus::filed: return QStringLiteral("حفظ");
    case ReportStatus::underInvestigation: return QStringLiteral("قيد التحقيق");
    case ReportStatus::grievance: return QStringLiteral("تظلم");
    }
    return {};
}

} // namespace bervasto
