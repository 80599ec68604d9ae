#pragma once

#include "features/common/domain/record.h"

#include <QString>

#include <optional>

namespace bervasto {

// One lawsuit the office conducts for a client. `clientId` is a plain link (nothing ensures the
// client exists); `feeAmount` is in Egyptian pounds.
struct LegalCase {
    BERVASTO_TABLE_RECORD(LegalCase, BERVASTO_COLUMNS_CASES)

    // A fresh id; first instance, civil full, plaintiff, under review, not starred, nothing else.
    static LegalCase create();

    // The case named in one line: "دعوى", "دعوى ١٢٣" or "دعوى ١٢٣ لسنة ٢٠١٩" (digits made
    // Arabic-Indic, nothing trimmed).
    QString displayTitle() const;
};

// The Arabic labels every case screen and the case file show.
QString label(Court court);
QString label(CaseType caseType);
QString label(ClientRole role);
QString label(CaseStatus status);

// The status colour (ARGB) of the status label and the case card's edge.
quint32 statusColor(CaseStatus status);

} // namespace bervasto
