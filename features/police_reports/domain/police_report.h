#pragma once

#include "features/common/domain/record.h"

#include <QString>

namespace bervasto {

// One police report of the office's register, linked to no case and no client. Number and year
// are free text as typed; the two dates are picked days at local midnight. No screen sets
// `isStarred`: every store carries it over.
struct PoliceReport {
    BERVASTO_TABLE_RECORD(PoliceReport, BERVASTO_COLUMNS_POLICE_REPORTS)

    // A fresh id, the given name, a misdemeanor with the client as complainant, under
    // investigation, not starred, nothing else.
    static PoliceReport create(QString name);
};

// "إداري", "جنح", "مخالفات", "عوارض".
QString label(ReportType type);
// "شاكي", "مشكو في حقه", "متهم", "مجني عليه".
QString label(ReportRole role);
// "حفظ", "قيد التحقيق", "تظلم".
QString label(ReportStatus status);

} // namespace bervasto
