#include "core/navigation/route_table.h"

#include <QUrl>
#include <QUrlQuery>

#include <iterator>

namespace bervasto {
namespace {

constexpr std::u16string_view kId = u":id";

constexpr bool hasRoute(std::u16string_view pattern, bool withId)
{
    for (const Route& route : kRoutes)
        if (route.pattern == pattern)
            return (route.pattern.find(kId) != std::u16string_view::npos) == withId;
    return false;
}

constexpr std::u16string_view parentOf(std::u16string_view pattern)
{
    for (const Route& route : kRoutes)
        if (route.pattern == pattern)
            return route.parent;
    return {};
}

// A parent is a row of its own and takes no id, and the parents of a row end, so the stack of any
// location can be made from them.
constexpr bool parentsAreFixedRows()
{
    for (const Route& route : kRoutes) {
        std::u16string_view parent = route.parent;
        for (std::size_t depth = 0; !parent.empty(); ++depth, parent = parentOf(parent)) {
            if (depth == std::size(kRoutes) || !hasRoute(parent, false))
                return false;
        }
    }
    return true;
}
static_assert(parentsAreFixedRows(), "every parent is a route without an id, and parents end");

constexpr std::u16string_view kClientDetail = u"clients/:id";
constexpr std::u16string_view kClientEdit = u"clients/:id/edit";
constexpr std::u16string_view kCaseDetail = u"cases/:id";
constexpr std::u16string_view kCaseEdit = u"cases/:id/edit";
static_assert(hasRoute(kClientDetail, true) && hasRoute(kClientEdit, true) && hasRoute(kCaseDetail, true)
        && hasRoute(kCaseEdit, true),
    "the record locations are routes that take an id");

QStringView view(std::u16string_view text)
{
    return QStringView(text.data(), qsizetype(text.size()));
}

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

// The route's match for the location's segments, if its pattern fits them.
std::optional<RouteMatch> matchRoute(const Route& route, const Location& location)
{
    const QList<QStringView> words = route.pattern.empty() ? QList<QStringView>() : view(route.pattern).split(u'/');
    if (words.size() != location.raw.size())
        return std::nullopt;
    RouteMatch match { &route, {}, {} };
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (words[i] == view(kId))
            match.id = location.segments[i];
        else if (words[i] != location.raw[i])
            return std::nullopt;
    }
    if (!route.presetType.empty()) {
        const QString type = location.query.queryItemValue(QStringLiteral("type"), QUrl::FullyDecoded);
        if (type == view(route.presetType))
            match.presetType = type;
    }
    return match;
}

QString encodeId(const QString& id)
{
    // Route words are matched as written, so an encoded "new" is an id, never the editor.
    if (id == u"new")
        return QStringLiteral("%6Eew");
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

} // namespace

QString RouteMatch::screenType() const
{
    return route ? view(route->screenType).toString() : QString();
}

std::optional<RouteMatch> matchLocation(QStringView location)
{
    const std::optional<Location> parsed = parse(location);
    if (!parsed)
        return std::nullopt;
    for (const Route& route : kRoutes) {
        if (std::optional<RouteMatch> match = matchRoute(route, *parsed))
            return match;
    }
    return std::nullopt;
}

std::optional<QString> parentLocation(QStringView location)
{
    const std::optional<RouteMatch> match = matchLocation(location);
    if (!match || match->route->parent.empty())
        return std::nullopt;
    return routeLocation(match->route->parent);
}

QString routeLocation(std::u16string_view pattern, const QString& id)
{
    QString location = u'/' + view(pattern).toString();
    if (const qsizetype at = location.indexOf(view(kId)); at >= 0)
        location.replace(at, qsizetype(kId.size()), encodeId(id));
    return location;
}

QString clientLocation(const QString& id)
{
    return routeLocation(kClientDetail, id);
}

QString clientEditLocation(const QString& id)
{
    return routeLocation(kClientEdit, id);
}

QString caseLocation(const QString& id)
{
    return routeLocation(kCaseDetail, id);
}

QString caseEditLocation(const QString& id)
{
    return routeLocation(kCaseEdit, id);
}

} // namespace bervasto
