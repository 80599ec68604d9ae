#pragma once

#include "features/common/domain/record.h"

#include <QDateTime>
#include <QString>

namespace bervasto {

// One hearing of a case. `caseId` is a plain link; `nextDate` is the day of the next hearing as the
// court set it (informational only); a reminder lead of -1 means none, an absent one the default.
// Nothing sets `isStarred` for sessions: it is carried through unchanged.
struct Session {
    BERVASTO_TABLE_RECORD(Session, BERVASTO_COLUMNS_SESSIONS)

    // A fresh id, the given case and date, no decision yet, not starred, nothing else.
    static Session create(QString caseId, QDateTime date);
};

// The Arabic label of a decision, as the session rows, the session sheet and the case file show it.
QString label(SessionDecision decision);

} // namespace bervasto
