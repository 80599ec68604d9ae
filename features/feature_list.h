#pragma once

// Every feature with a QML module, for start-up and for the Qt Quick tests: one entry per feature.
// CMake links each feature's screens by itself (bervasto_feature_screens).

#include "features/calendar/presentation/calendar_qml.h"
#include "features/cases/presentation/cases_qml.h"
#include "features/clients/presentation/clients_qml.h"
#include "features/companies/presentation/companies_qml.h"
#include "features/documents/presentation/documents_qml.h"
#include "features/expenses/presentation/expenses_qml.h"
#include "features/home/presentation/home_qml.h"
#include "features/payments/presentation/payments_qml.h"
#include "features/police_reports/presentation/police_reports_qml.h"
#include "features/powers_of_attorney/presentation/poas_qml.h"
#include "features/process_servers/presentation/process_servers_qml.h"
#include "features/reports/presentation/reports_qml.h"
#include "features/search/presentation/search_qml.h"
#include "features/sessions/presentation/sessions_qml.h"
#include "features/starred/presentation/starred_qml.h"
#include "features/sync/presentation/devices_qml.h"
#include "features/tasks/presentation/tasks_qml.h"

#include <string_view>

class QQmlEngine;

namespace bervasto {

struct FeatureModule {
    // The feature's folder under features/, by which a test leaves it out.
    std::string_view name;
    // Makes its QML module known to the engine and registers its screens.
    void (*setUp)(QQmlEngine&);
};

inline constexpr FeatureModule kFeatureModules[] = {
    { "cases", &setUpCasesFeature },
    { "clients", &setUpClientsFeature },
    { "companies", &setUpCompaniesFeature },
    { "powers_of_attorney", &setUpPowersOfAttorneyFeature },
    { "sessions", &setUpSessionsFeature },
    { "tasks", &setUpTasksFeature },
    { "search", &setUpSearchFeature },
    { "starred", &setUpStarredFeature },
    { "calendar", &setUpCalendarFeature },
    { "home", &setUpHomeFeature },
    { "police_reports", &setUpPoliceReportsFeature },
    { "process_servers", &setUpProcessServersFeature },
    { "sync", &setUpSyncFeature },
    { "reports", &setUpReportsFeature },
    { "documents", &setUpDocumentsFeature },
    { "expenses", &setUpExpensesFeature },
    { "payments", &setUpPaymentsFeature },
};

} // namespace bervasto
