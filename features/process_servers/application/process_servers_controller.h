/*
 * Controller over the process servers' repository, exposing the base's constructors and its
 * restore.
 */
#pragma once

#include "features/common/application/controller.h"
#include "features/process_servers/data/process_servers_repository.h"

namespace bervasto {

class ProcessServersController : public Controller<ProcessServersRepository> {
public:
    using Controller::Controller;
    using Controller::restore;
};

} // namespace bervasto
