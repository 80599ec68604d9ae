#pragma once

#include "core/di/provider.h"

#include <QList>

#include <memory>

namespace bervasto {

class PoliceReportsRepository;
class PoliceReportsController;
struct PoliceReport;

extern const di::Provider<std::shared_ptr<PoliceReportsRepository>> policeReportsRepositoryProvider;
extern const di::Provider<std::shared_ptr<PoliceReportsController>> policeReportsControllerProvider;
// Live reports, newest report date first, undated last; follows every write.
extern const di::StreamProvider<QList<PoliceReport>> allPoliceReportsProvider;

} // namespace bervasto
