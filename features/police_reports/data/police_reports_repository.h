#pragma once

#include "features/common/data/repository.h"
#include "features/police_reports/domain/police_report.h"

namespace bervasto {

class PoliceReportsRepository : public Repository<PoliceReport, PoliceReportsTable> {
public:
    using Repository::byId;
    using Repository::deleteById;
    using Repository::Repository;
    using Repository::restore;
    using Repository::upsert;

    // Live reports, newest report date first; SQLite puts the undated ones after every dated one.
    Stream<QList<PoliceReport>> watchAll() const { return watchLive({}, { table().reportDate.desc() }); }
};

} // namespace bervasto
