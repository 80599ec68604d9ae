#pragma once

#include "features/cases/domain/legal_case.h"
#include "features/common/data/repository.h"

namespace bervasto {

class CasesRepository : public Repository<LegalCase, CasesTable> {
public:
    using Repository::byId;
    using Repository::deleteById;
    using Repository::Repository;
    using Repository::upsert;

    // The client's live cases, once, in the database's own order.
    QCoro::Task<QList<LegalCase>> byClient(const QString& clientId) const
    {
        return readLive(table().clientId.equals(clientId));
    }
    // Live cases by case number as UTF-8 bytes ("10" before "9"), those without one first.
    Stream<RowList<LegalCase>> watchAll() const { return watchLiveRows({}, { table().caseNumber.asc() }); }
    Stream<RowList<LegalCase>> watchStarred() const
    {
        return watchLiveRows(table().isStarred.equals(true), { table().caseNumber.asc() });
    }
};

} // namespace bervasto
