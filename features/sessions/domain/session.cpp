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

} // namespace bervasto
