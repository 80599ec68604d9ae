/*
 * Makes a new payment record for a case and an amount, with a fresh id.
 */
#include "features/payments/domain/payment.h"

#include "core/util/uuid.h"

namespace bervasto {

Payment Payment::create(QString caseId, double amount)
{
    return Payment {
        .id = newUuid(),
        .caseId = std::move(caseId),
        .amount = amount,
        .isStarred = false,
    };
}

} // namespace bervasto
