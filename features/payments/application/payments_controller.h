/*
 * A payments controller that adds nothing to the shared Controller over PaymentsRepository.
 */
#pragma once

#include "features/common/application/controller.h"
#include "features/payments/data/payments_repository.h"

namespace bervasto {

class PaymentsController : public Controller<PaymentsRepository> {
public:
    using Controller::Controller;
};

} // namespace bervasto
