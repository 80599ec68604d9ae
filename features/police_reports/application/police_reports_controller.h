/*
 * Wraps the police reports repository in the shared controller base, with its constructors and its
 * restore made public.
 */
#pragma once

#include "features/common/application/controller.h"
#include "features/police_reports/data/police_reports_repository.h"

namespace bervasto {

class PoliceReportsController : public Controller<PoliceReportsRepository> {
public:
    using Controller::Controller;
    using Controller::restore;
};

} // namespace bervasto
