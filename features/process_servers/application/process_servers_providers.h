#pragma once

#include "core/di/provider.h"

#include <QList>

#include <memory>

namespace bervasto {

class ProcessServersRepository;
class ProcessServersController;
struct ProcessServer;

extern const di::Provider<std::shared_ptr<ProcessServersRepository>> processServersRepositoryProvider;
extern const di::Provider<std::shared_ptr<ProcessServersController>> processServersControllerProvider;
// Live entries by name in code-point order; follows every write.
extern const di::StreamProvider<QList<ProcessServer>> allProcessServersProvider;

} // namespace bervasto
