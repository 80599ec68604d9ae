/*
 * Builds new session records and names session decisions: create gives a fresh uuid with no
 * decision and no star, and label maps each decision to the text the screens show.
 */
#include "features/sessions/domain/session.h"

#include "core/util/uuid.h"

namespace bervasto {

Session Session::create(QString caseId, QDateTime date)
{
    return Session {
        .id = newUuid(),
        .caseId = std::move(caseId),
        .date = std::move(date),
        .decision = SessionDecision::none,
        .isStarred = false,
    };
}

QString label(SessionDecision decision)
{
    switch (decision) {
    case SessionDecision::none: return QStringLiteral("لم تُسجَّل");
    case SessionDecision::adjourned: return QStringLiteral("تأجيل");
    case SessionDecision::judgment: return QStringLiteral("حكم");
    case SessionDecision::reserved: return QStringLiteral("حجز للحكم");
    case SessionDecision::struck: return QStringLiteral("شطب");
    case SessionDecision::joined: return QStringLiteral("ضم");
    }
    // Any value outside the six named decisions falls through the switch to an empty label.
    return {};
}

} // namespace bervasto
