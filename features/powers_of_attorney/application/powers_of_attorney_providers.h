#pragma once

#include "core/di/provider.h"

#include <QList>
#include <QString>

#include <memory>

namespace bervasto {

class PowersOfAttorneyRepository;
class PowersOfAttorneyController;
struct PowerOfAttorney;

extern const di::Provider<std::shared_ptr<PowersOfAttorneyRepository>> powersOfAttorneyRepositoryProvider;
extern const di::Provider<std::shared_ptr<PowersOfAttorneyController>> powersOfAttorneyControllerProvider;
// A client's live powers of attorney, latest first; one watched member per client id.
extern const di::StreamProviderFamily<QList<PowerOfAttorney>, QString> poasByClientProvider;

} // namespace bervasto
