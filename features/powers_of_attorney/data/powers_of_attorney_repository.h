#pragma once

#include "features/common/data/repository.h"
#include "features/powers_of_attorney/domain/power_of_attorney.h"

namespace bervasto {

// No lookup by id and no list of all: a client's list is all there is.
class PowersOfAttorneyRepository : public Repository<PowerOfAttorney, PowersOfAttorneyTable> {
public:
    using Repository::deleteById;
    using Repository::Repository;
    using Repository::upsert;

    // The client's live powers of attorney, latest first, undated ones last.
    Stream<QList<PowerOfAttorney>> watchByClient(const QString& clientId) const
    {
        return watchLive(table().clientId.equals(clientId), { table().date.desc(NullsOrder::last) });
    }
};

} // namespace bervasto
