#pragma once

// The feature modules for a Qt Quick test engine, as start-up sets them up, over `container`.

#include "core/di/qml/qml_scope.h"
#include "features/calendar/presentation/calendar_qml.h"
#include "features/cases/presentation/cases_qml.h"
#include "features/clients/presentation/clients_qml.h"
#include "features/companies/presentation/companies_qml.h"
#include "features/documents/presentation/documents_qml.h"
#include "features/expenses/presentation/expenses_qml.h"
#include "features/payments/presentation/payments_qml.h"
#include "features/police_reports/presentation/police_reports_qml.h"
#include "features/powers_of_attorney/presentation/poas_qml.h"
#include "features/process_servers/presentation/process_servers_qml.h"
#include "features/reports/presentation/reports_qml.h"
#include "features/search/presentation/search_qml.h"
#include "features/sessions/presentation/sessions_qml.h"
#include "features/starred/presentation/starred_qml.h"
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
    setUpSearchFeature(engine);
    setUpStarredFeature(engine);
    setUpCalendarFeature(engine);
    setUpPoliceReportsFeature(engine);
    setUpProcessServersFeature(engine);
    setUpDocumentsFeature(engine);
    setUpExpensesFeature(engine);
    setUpPaymentsFeature(engine);
    setUpReportsFeature(engine);
}

} // namespace bervasto::test
