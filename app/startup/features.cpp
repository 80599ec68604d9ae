#include "app/startup/features.h"

#include "core/di/qml/qml_scope.h"
#include "features/cases/presentation/cases_qml.h"
#include "features/clients/presentation/clients_qml.h"
#include "features/companies/presentation/companies_qml.h"
#include "features/powers_of_attorney/presentation/poas_qml.h"
#include "features/sessions/presentation/sessions_qml.h"
#include "features/tasks/presentation/tasks_qml.h"

namespace bervasto {

void setUpFeatures(QQmlEngine& engine, di::ProviderContainer& container)
{
    di::setQmlContainer(engine, container);
    // One line per feature with a QML module.
    setUpCasesFeature(engine);
    setUpClientsFeature(engine);
    setUpCompaniesFeature(engine);
    setUpPowersOfAttorneyFeature(engine);
    setUpSessionsFeature(engine);
    setUpTasksFeature(engine);
}

} // namespace bervasto
