#pragma once

#include "features/common/data/repository.h"
#include "features/expenses/domain/expense.h"

namespace bervasto {

class ExpensesRepository : public Repository<Expense, ExpensesTable> {
public:
    using Repository::byId;
    using Repository::deleteById;
    using Repository::Repository;
    using Repository::upsert;

    // The case's live expenses, newest first; SQLite puts the undated ones after every dated one.
    Stream<QList<Expense>> watchByCase(const QString& caseId) const
    {
        return watchLive(table().caseId.equals(caseId), { table().date.desc() });
    }
    // Every live expense, whatever its case, in the database's own order.
    Stream<QList<Expense>> watchAll() const { return watchLive({}, {}); }
};

} // namespace bervasto
