#pragma once

// The feature modules for a Qt Quick test engine, as start-up sets them up, over `container`.

#include "core/di/qml/qml_scope.h"
#include "features/cases/presentation/cases_qml.h"
#include "features/clients/presentation/clients_qml.h"
#include "features/companies/presentation/companies_qml.h"
#include "features/powers_of_attorney/presentation/poas_qml.h"
#include "features/sessions/presentation/sessions_qml.h"
#include "features/tasks/presentation/tasks_qml.h"

#include <QQmlEngine>

namespace bervasto::test {

inline void setUpQuickFeatures(QQmlEngine& engine, di::ProviderContainer& container)
{
    di::setQmlContainer(engine, container);
    setUpCasesFeature(engine);
    setUpClientsFeature(engine);
    setUpCompaniesFeature(engine);
    setUpPowersOfAttorneyFeature(engine);
    setUpSessionsFeature(engine);
    setUpTasksFeature(engine);
}

} // namespace bervasto::test
