#include "app/startup/features.h"

#include "core/di/qml/qml_scope.h"
#include "features/cases/presentation/cases_qml.h"
#include "features/clients/presentation/clients_qml.h"
#include "features/expenses/presentation/expenses_qml.h"
#include "features/payments/presentation/payments_qml.h"
#include "features/sessions/presentation/sessions_qml.h"
#include "features/tasks/presentation/tasks_qml.h"

namespace bervasto {

void setUpFeatures(QQmlEngine& engine, di::ProviderContainer& container)
{
    di::setQmlContainer(engine, container);
    // One line per feature with a QML module.
    setUpCasesFeature(engine);
    setUpClientsFeature(engine);
    setUpSessionsFeature(engine);
    setUpTasksFeature(engine);
    setUpExpensesFeature(engine);
    setUpPaymentsFeature(engine);
}

} // namespace bervasto
