#pragma once

#include "features/common/data/repository.h"
#include "features/sessions/domain/session.h"

namespace bervasto {

// Live sessions, latest hearing first; sessions of the same second in the database's own order.
class SessionsRepository : public Repository<Session, SessionsTable> {
public:
    using Repository::byId;
    using Repository::deleteById;
    using Repository::Repository;
    using Repository::upsert;

    Stream<QList<Session>> watchAll() const { return watchLive({}, { table().date.desc() }); }
    Stream<QList<Session>> watchByCase(const QString& caseId) const
    {
        return watchLive(table().caseId.equals(caseId), { table().date.desc() });
    }
};

} // namespace bervasto
