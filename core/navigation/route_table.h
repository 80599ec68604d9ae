#pragma once

#include "core/db/enums.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace bervasto {

// Every screen a location can show.
enum class Screen {
    MainShell,
    ClientsList,
    ClientEdit,
    ClientDetail,
    CompaniesList,
    CasesList,
    CaseEdit,
    CaseDetail,
    Settings,
    Devices,
    Help,
    Calendar,
    Reports,
    GlobalSearch,
    PoliceReports,
    ProcessServers,
    Starred,
    Tasks,
    Notifications,
    About,
    ReportProblem,
};

// What a location resolves to: the screen and what it takes from the location.
struct RouteMatch {
    Screen screen = Screen::MainShell;
    QString id; // record id for detail and edit screens, decoded
    std::optional<ClientType> presetType; // "/clients/new?type=company"

    friend bool operator==(const RouteMatch&, const RouteMatch&) = default;
};

// Resolves a location ("/cases/abc/edit", "/clients/new?type=company"). Route words ("cases",
// "new", "edit") are matched as written; ids are percent-decoded after splitting, so an id holding
// "/" or "?" stays one id. Unknown locations give nothing.
std::optional<RouteMatch> matchLocation(QStringView location);

// For a location under "/clients" or "/cases", the location of its parent list; else nothing.
std::optional<QString> parentLocation(QStringView location);

// The QML type that shows a screen ("CaseDetailScreen").
QString screenTypeName(Screen screen);

// Locations of records. Ids are percent-encoded so that no id can route elsewhere.
QString clientLocation(const QString& id);
QString clientEditLocation(const QString& id);
QString caseLocation(const QString& id);
QString caseEditLocation(const QString& id);

} // namespace bervasto
