#pragma once

#include "features/common/domain/record.h"

#include <QString>

namespace bervasto {

// An amount the office received towards the fee of one case, in Egyptian pounds (any number, zero
// and negative ones too). `caseId` is a plain link; `date` is the picked day at local midnight. No
// screen sets `isStarred`: every store carries it over.
struct Payment {
    BERVASTO_TABLE_RECORD(Payment, BERVASTO_COLUMNS_PAYMENTS)

    // A fresh id, the given case and amount, no date, no note, not starred.
    static Payment create(QString caseId, double amount);
};

} // namespace bervasto
