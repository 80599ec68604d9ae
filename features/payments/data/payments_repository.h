#pragma once

#include "features/common/data/repository.h"
#include "features/payments/domain/payment.h"

namespace bervasto {

class PaymentsRepository : public Repository<Payment, PaymentsTable> {
public:
    using Repository::byId;
    using Repository::deleteById;
    using Repository::Repository;
    using Repository::upsert;

    // The case's live payments, newest first; SQLite puts the undated ones after every dated one.
    Stream<QList<Payment>> watchByCase(const QString& caseId) const
    {
        return watchLive(table().caseId.equals(caseId), { table().date.desc() });
    }
    // Every live payment, whatever its case, in the database's own order.
    Stream<QList<Payment>> watchAll() const { return watchLive({}, {}); }
};

} // namespace bervasto
