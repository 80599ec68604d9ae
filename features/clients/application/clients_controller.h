/*
 * The clients repository's controller, which also exposes the shared setStarred operation.
 */
#pragma once

#include "features/clients/data/clients_repository.h"
#include "features/common/application/controller.h"

namespace bervasto {

class ClientsController : public Controller<ClientsRepository> {
public:
    using Controller::Controller;
    using Controller::setStarred;
};

} // namespace bervasto
