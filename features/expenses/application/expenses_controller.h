/*
 * Declares the expenses controller: Controller over ExpensesRepository, with its constructors
 * inherited and nothing added.
 */
#pragma once

#include "features/common/application/controller.h"
#include "features/expenses/data/expenses_repository.h"

namespace bervasto {

class ExpensesController : public Controller<ExpensesRepository> {
public:
    using Controller::Controller;
};

} // namespace bervasto
