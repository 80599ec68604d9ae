/*
 * Wraps the powers of attorney repository in the shared controller base, taking over its
 * constructors.
 */
#pragma once

#include "features/common/application/controller.h"
#include "features/powers_of_attorney/data/powers_of_attorney_repository.h"

namespace bervasto {

class PowersOfAttorneyController : public Controller<PowersOfAttorneyRepository> {
public:
    using Controller::Controller;
};

} // namespace bervasto
