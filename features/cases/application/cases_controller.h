#pragma once

#include "features/cases/data/cases_repository.h"
#include "features/common/application/controller.h"

#include <optional>

namespace bervasto {

class CasesController : public Controller<CasesRepository> {
public:
    using Controller::Controller;
    using Controller::setStarred;

    // A copy with the agreed fee set; absent clears the stored fee.
    QCoro::Task<void> setFee(const LegalCase& legalCase, std::optional<double> fee) const
    {
        return repository().upsert(legalCase.copyWith({ .feeAmount = fee }));
    }
};

} // namespace bervasto
