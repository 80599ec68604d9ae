#pragma once

// Sample rows shared by the benchmarks.

#include "core/db/tables.h"

#include <QString>

namespace bervasto::bench {

// Case i of a set of `caseCount` cases spread over `clientCount` clients, stamped at `millis`.
inline CasesCompanion benchCase(
    int i, qint64 millis, int caseCount, int clientCount, const QString& device = QStringLiteral("bench"))
{
    return CasesCompanion::insert({ .id = QStringLiteral("case-%1").arg(i),
        .updatedAt = QStringLiteral("%1:0:bench").arg(millis),
        .deviceId = device,
        .fileNumber = QString::number(i),
        .caseNumber = QString::number((i * 7919) % caseCount),
        .year = QStringLiteral("2024"),
        .circuit = QStringLiteral("الدائرة ٣"),
        .court = Court::firstInstance,
        .caseType = CaseType::civil,
        .subject = QStringLiteral("مطالبة مالية عن عقد توريد"),
        .clientId = QStringLiteral("client-%1").arg(i % clientCount),
        .clientRole = ClientRole::plaintiff,
        .opponentName = QStringLiteral("شركة النيل للتجارة"),
        .opponentRole = QStringLiteral("مدعى عليه"),
        .status = CaseStatus::underReview,
        .feeAmount = 15000.0 });
}

} // namespace bervasto::bench
