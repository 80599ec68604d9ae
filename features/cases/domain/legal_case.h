#pragma once

#include "core/db/enums.h"
#include "features/common/domain/record.h"

#include <QString>

#include <optional>

namespace bervasto {

#define BERVASTO_LEGAL_CASE_FIELDS(F)                                                                                  \
    F(QString, id)                                                                                                     \
    F(Court, court)                                                                                                    \
    F(CaseType, caseType)                                                                                              \
    F(ClientRole, clientRole)                                                                                          \
    F(CaseStatus, status)                                                                                              \
    F(std::optional<QString>, fileNumber)                                                                              \
    F(std::optional<QString>, caseNumber)                                                                              \
    F(std::optional<QString>, year)                                                                                    \
    F(std::optional<QString>, circuit)                                                                                 \
    F(std::optional<QString>, subject)                                                                                 \
    F(std::optional<QString>, clientId) /* a plain link: nothing ensures the client exists */                          \
    F(std::optional<QString>, opponentName)                                                                            \
    F(std::optional<QString>, opponentRole)                                                                            \
    F(std::optional<double>, feeAmount) /* Egyptian pounds */                                                          \
    F(bool, isStarred)

// One lawsuit the office conducts for a client.
struct LegalCase {
    BERVASTO_RECORD(LegalCase, BERVASTO_LEGAL_CASE_FIELDS)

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
