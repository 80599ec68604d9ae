#include "app/startup/features.h"

#include "core/di/qml/qml_scope.h"
#include "features/cases/presentation/cases_qml.h"
#include "features/clients/presentation/clients_qml.h"

namespace bervasto {

void setUpFeatures(QQmlEngine& engine, di::ProviderContainer& container)
{
    di::setQmlContainer(engine, container);
    // One line per feature with screens.
    setUpCasesFeature(engine);
    setUpClientsFeature(engine);
}

} // namespace bervasto
