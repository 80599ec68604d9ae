#include "core/navigation/route_table.h"

#include <QUrl>
#include <QUrlQuery>

namespace bervasto {
namespace {

struct Location {
    QList<QString> raw; // as written: route words are matched here
    QList<QString> segments; // percent-decoded: ids are taken from here
    QUrlQuery query;
};

std::optional<Location> parse(QStringView location)
{
    QStringView path = location;
    QStringView query;
    if (const qsizetype fragment = path.indexOf(u'#'); fragment >= 0)
        path = path.left(fragment);
    if (const qsizetype q = path.indexOf(u'?'); q >= 0) {
        query = path.mid(q + 1);
        path = path.left(q);
    }
    if (!path.startsWith(u'/'))
        return std::nullopt;
    Location result;
    result.query = QUrlQuery(query.toString());
    path = path.mid(1);
    if (path.endsWith(u'/'))
        path.chop(1);
    if (path.isEmpty())
        return result;
    for (QStringView raw : path.split(u'/')) {
        if (raw.isEmpty())
            return std::nullopt;
        result.raw << raw.toString();
        result.segments << QUrl::fromPercentEncoding(raw.toUtf8());
    }
    return result;
}

struct Flat {
    const char16_t* segment;
    Screen screen;
};

constexpr Flat kFlatRoutes[] = {
    { u"companies", Screen::CompaniesList },
    { u"settings", Screen::Settings },
    { u"devices", Screen::Devices },
    { u"help", Screen::Help },
    { u"calendar", Screen::Calendar },
    { u"reports", Screen::Reports },
    { u"search", Screen::GlobalSearch },
    { u"minutes", Screen::PoliceReports },
    { u"process-servers", Screen::ProcessServers },
    { u"starred", Screen::Starred },
    { u"tasks", Screen::Tasks },
    { u"notifications", Screen::Notifications },
    { u"about", Screen::About },
    { u"report-problem", Screen::ReportProblem },
};

QString encodeId(const QString& id)
{
    // Route words are matched as written, so an encoded "new" is an id, never the editor.
    if (id == u"new")
        return QStringLiteral("%6Eew");
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

} // namespace

std::optional<RouteMatch> matchLocation(QStringView location)
{
    const std::optional<Location> parsed = parse(location);
    if (!parsed)
        return std::nullopt;
    const QList<QString>& s = parsed->raw;
    const QList<QString>& decoded = parsed->segments;
    if (s.isEmpty())
        return RouteMatch { Screen::MainShell, {}, {} };

    const bool clients = s[0] == u"clients";
    const bool cases = s[0] == u"cases";
    if (clients || cases) {
        if (s.size() == 1)
            return RouteMatch { clients ? Screen::ClientsList : Screen::CasesList, {}, {} };
        // "new" stands before ":id".
        if (s.size() == 2 && s[1] == u"new") {
            RouteMatch match { clients ? Screen::ClientEdit : Screen::CaseEdit, {}, {} };
            if (clients && parsed->query.queryItemValue(QStringLiteral("type"), QUrl::FullyDecoded) == u"company")
                match.presetType = ClientType::company;
            return match;
        }
        if (s.size() == 2)
            return RouteMatch { clients ? Screen::ClientDetail : Screen::CaseDetail, decoded[1], {} };
        if (s.size() == 3 && s[2] == u"edit")
            return RouteMatch { clients ? Screen::ClientEdit : Screen::CaseEdit, decoded[1], {} };
        return std::nullopt;
    }
    if (s.size() != 1)
        return std::nullopt;
    for (const Flat& route : kFlatRoutes) {
        if (s[0] == QStringView(route.segment))
            return RouteMatch { route.screen, {}, {} };
    }
    return std::nullopt;
}

std::optional<QString> parentLocation(QStringView location)
{
    const std::optional<RouteMatch> match = matchLocation(location);
    if (!match)
        return std::nullopt;
    switch (match->screen) {
    case Screen::ClientEdit:
    case Screen::ClientDetail: return QStringLiteral("/clients");
    case Screen::CaseEdit:
    case Screen::CaseDetail: return QStringLiteral("/cases");
    default: return std::nullopt;
    }
}

QString screenTypeName(Screen screen)
{
    switch (screen) {
    case Screen::MainShell: return QStringLiteral("MainShell");
    case Screen::ClientsList: return QStringLiteral("ClientsListScreen");
    case Screen::ClientEdit: return QStringLiteral("ClientEditScreen");
    case Screen::ClientDetail: return QStringLiteral("ClientDetailScreen");
    case Screen::CompaniesList: return QStringLiteral("CompaniesListScreen");
    case Screen::CasesList: return QStringLiteral("CasesListScreen");
    case Screen::CaseEdit: return QStringLiteral("CaseEditScreen");
    case Screen::CaseDetail: return QStringLiteral("CaseDetailScreen");
    case Screen::Settings: return QStringLiteral("SettingsScreen");
    case Screen::Devices: return QStringLiteral("DevicesScreen");
    case Screen::Help: return QStringLiteral("HelpScreen");
    case Screen::Calendar: return QStringLiteral("CalendarScreen");
    case Screen::Reports: return QStringLiteral("ReportsScreen");
    case Screen::GlobalSearch: return QStringLiteral("GlobalSearchScreen");
    case Screen::PoliceReports: return QStringLiteral("PoliceReportsScreen");
    case Screen::ProcessServers: return QStringLiteral("ProcessServersScreen");
    case Screen::Starred: return QStringLiteral("StarredScreen");
    case Screen::Tasks: return QStringLiteral("TasksScreen");
    case Screen::Notifications: return QStringLiteral("NotificationsScreen");
    case Screen::About: return QStringLiteral("AboutScreen");
    case Screen::ReportProblem: return QStringLiteral("ReportProblemScreen");
    }
    return {};
}

QString clientLocation(const QString& id)
{
    return QStringLiteral("/clients/") + encodeId(id);
}

QString clientEditLocation(const QString& id)
{
    return clientLocation(id) + QStringLiteral("/edit");
}

QString caseLocation(const QString& id)
{
    return QStringLiteral("/cases/") + encodeId(id);
}

QString caseEditLocation(const QString& id)
{
    return caseLocation(id) + QStringLiteral("/edit");
}

} // namespace bervasto
