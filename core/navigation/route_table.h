#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <string_view>

namespace bervasto {

// One location the program can show. Matching, the stack a location stands on and the locations
// of records all come from the rows of kRoutes; a new screen is one row there plus the
// registration of its file (ScreenRegistry).
struct Route {
    // The path without its leading "/": words matched as written, ":id" for a record id. "" is "/".
    std::u16string_view pattern;
    // The QML type that shows it ("CaseDetailScreen").
    std::u16string_view screenType;
    // The pattern of the page it stands on when gone to directly (a record on its list); "" for none.
    std::u16string_view parent = {};
    // The value of the query's "type" the screen takes as `presetType`; any other is dropped.
    std::u16string_view presetType = {};
};

// First match wins: a route word ("new") stands before ":id" at the same place.
inline constexpr Route kRoutes[] = {
    { u"", u"MainShell" },
    { u"clients", u"ClientsListScreen" },
    { u"clients/new", u"ClientEditScreen", u"clients", u"company" },
    { u"clients/:id", u"ClientDetailScreen", u"clients" },
    { u"clients/:id/edit", u"ClientEditScreen", u"clients" },
    { u"companies", u"CompaniesListScreen" },
    { u"cases", u"CasesListScreen" },
    { u"cases/new", u"CaseEditScreen", u"cases" },
    { u"cases/:id", u"CaseDetailScreen", u"cases" },
    { u"cases/:id/edit", u"CaseEditScreen", u"cases" },
    { u"settings", u"SettingsScreen" },
    { u"devices", u"DevicesScreen" },
    { u"help", u"HelpScreen" },
    { u"calendar", u"CalendarScreen" },
    { u"reports", u"ReportsScreen" },
    { u"search", u"GlobalSearchScreen" },
    { u"minutes", u"PoliceReportsScreen" },
    { u"process-servers", u"ProcessServersScreen" },
    { u"starred", u"StarredScreen" },
    { u"tasks", u"TasksScreen" },
    { u"notifications", u"NotificationsScreen" },
    { u"about", u"AboutScreen" },
    { u"report-problem", u"ReportProblemScreen" },
};

// What a location resolves to: its route and what the screen takes from the location.
struct RouteMatch {
    const Route* route = nullptr;
    QString id; // the record id for ":id", decoded
    QString presetType; // "company" for "/clients/new?type=company"

    QString screenType() const;

    friend bool operator==(const RouteMatch&, const RouteMatch&) = default;
};

// Resolves a location ("/cases/abc/edit", "/clients/new?type=company"). Route words ("cases",
// "new", "edit") are matched as written; ids are percent-decoded after splitting, so an id holding
// "/" or "?" stays one id. Unknown locations give nothing.
std::optional<RouteMatch> matchLocation(QStringView location);

// The location of the page a location stands on when gone to directly; else nothing.
std::optional<QString> parentLocation(QStringView location);

// The location of a route's pattern with ":id" filled in, percent-encoded so that no id can route
// elsewhere.
QString routeLocation(std::u16string_view pattern, const QString& id = {});

// Locations of records.
QString clientLocation(const QString& id);
QString clientEditLocation(const QString& id);
QString caseLocation(const QString& id);
QString caseEditLocation(const QString& id);

} // namespace bervasto
