#pragma once

#include "features/police_reports/domain/police_report.h"

#include <QString>

namespace bervasto {

// "محضر ١٢٣ — name" for a report with a number, else the name alone.
QString policeReportTitle(const PoliceReport& report);
// The labels of the type, the role and the status, joined by " • ".
QString policeReportSubtitle(const PoliceReport& report);

} // namespace bervasto
