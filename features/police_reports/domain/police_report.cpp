#include "features/police_reports/domain/police_report.h"

#include "core/util/uuid.h"

namespace bervasto {

PoliceReport PoliceReport::create(QString name)
{
    return PoliceReport {
        .id = newUuid(),
        .name = std::move(name),
        .type = ReportType::misdemeanor,
        .role = ReportRole::complainant,
        .status = ReportStatus::underInvestigation,
        .isStarred = false,
    };
}

} // namespace bervasto
