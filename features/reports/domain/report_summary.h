#pragma once

#include "core/db/enums.h"

#include <QDateTime>
#include <QMap>

namespace bervasto {

// The office's figures at one moment, as the report screen shows them and the office report
// prints them. Nothing of it is stored.
struct ReportSummary {
    int casesCount = 0;
    int clientsCount = 0;
    int sessionsThisMonth = 0;
    double totalExpenses = 0.0;
    double agreedFees = 0.0;
    double collectedFees = 0.0;
    double remainingFees = 0.0; // may be negative: payments of deleted cases still count
    QMap<CaseStatus, int> casesByStatus; // a status no case has is absent
    int openTasks = 0;
    int doneTasks = 0;
    QDateTime now; // when the figures were gathered; the printed report's date

    int casesWith(CaseStatus status) const { return casesByStatus.value(status, 0); }

    bool operator==(const ReportSummary&) const = default;
};

// The statuses in the order the screen and the report list them.
inline constexpr CaseStatus kReportStatusOrder[]
    = { CaseStatus::underReview, CaseStatus::judged, CaseStatus::appealed, CaseStatus::closed, CaseStatus::struck };

} // namespace bervasto
