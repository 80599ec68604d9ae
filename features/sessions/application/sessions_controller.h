/*
 * Gives the sessions repository the shared Controller behaviour, adding nothing of its own.
 */
#pragma once

#include "features/common/application/controller.h"
#include "features/sessions/data/sessions_repository.h"

namespace bervasto {

class SessionsController : public Controller<SessionsRepository> {
public:
    using Controller::Controller;
};

} // namespace bervasto
