/*
 * Tests the route table and the stack-based router over it. Free functions map locations to
 * routes: `matchLocation` parses a location, `routeLocation` and the per-record helpers build one,
 * and `parentLocation` finds a route's parent. `AppRouter` keeps a stack of keyed pages. `go`
 * rebuilds that stack from a route's parent chain, `push` puts one page on top, and `pop` and
 * `back` remove pages. Each change is announced by the `pushed`, `replaced` and `popped` signals.
 * `pushForResult` waits until its page leaves the stack and returns the value it was popped with.
 */
#include "core/navigation/app_router.h"
#include "support/run.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QSignalSpy>
#include <QTimer>

namespace bervasto {
namespace {

// What a matching location should yield; `id` and `presetType` default to "", which is compared
// against the empty QString the matcher returns when there is none.
struct Expected {
    const char* screenType;
    const char* id = "";
    const char* presetType = "";
};

// An `expected` of nullopt means the location must not match any route.
struct RouteCase {
    const char* location;
    std::optional<Expected> expected;
};

// Route table fields are UTF-16 string views, so they are viewed as a QStringView and copied into
// a QString for comparison.
QString text(std::u16string_view view)
{
    return QStringView(view.data(), qsizetype(view.size())).toString();
}

// The path of a route's pattern with `id` for ":id".
QString pathOf(const Route& route, const QString& id = QStringLiteral("r-1"))
{
    // `routeLocation` puts `id` in place of the pattern's ":id"; patterns without it come back as
    // the plain path.
    return routeLocation(route.pattern, id);
}

// Round-trips every table entry: its own path must resolve to it, carry the id only when the
// pattern has ":id", and accept the route's preset type as a query.
TEST(RouteTableTest, EveryPatternMatchesItsOwnPath)
{
    for (const Route& route : kRoutes) {
        const bool takesId = route.pattern.find(u":id") != std::u16string_view::npos;
        const QString path = pathOf(route);
        const auto match = matchLocation(path);
        ASSERT_TRUE(match) << path.toStdString();
        // Compared by address into `kRoutes`, so an earlier pattern that also matched this path
        // would make the check fail.
        EXPECT_EQ(match->route, &route) << path.toStdString();
        EXPECT_EQ(match->id, takesId ? QStringLiteral("r-1") : QString()) << path.toStdString();
        EXPECT_TRUE(match->presetType.isEmpty()) << path.toStdString();
        EXPECT_EQ(match->screenType(), text(route.screenType)) << path.toStdString();
        // With a trailing "/" and a fragment it is the same location.
        EXPECT_EQ(matchLocation(path + QStringLiteral("/#top")), match) << path.toStdString();
        // Only routes with a declared preset accept "?type=", and the match reports the value it
        // was given.
        if (!route.presetType.empty()) {
            const auto preset = matchLocation(path + QStringLiteral("?type=") + text(route.presetType));
            ASSERT_TRUE(preset) << path.toStdString();
            EXPECT_EQ(preset->route, &route);
            EXPECT_EQ(preset->presetType, text(route.presetType));
        }
    }
}

TEST(RouteTableTest, LocationsResolveToTheirScreens)
{
    // Builds an engaged expectation; an omitted id or preset means the match must report it empty.
    const auto m = [](const char* screen, const char* id = "", const char* preset = "") {
        return std::optional<Expected>(Expected { screen, id, preset });
    };
    // The cases show that a preset is kept only under the key "type" and only when it equals the
    // route's own preset exactly, case included. Matching is case-sensitive and rejects empty
    // segments. Percent-decoding applies to the id segment alone, so "%6Eew" is the id "new" and
    // not the new-record route.
    const RouteCase cases[] = {
        { "/", m("MainShell") },
        { "/clients", m("ClientsListScreen") },
        { "/clients/", m("ClientsListScreen") },
        { "/clients/new", m("ClientEditScreen") },
        { "/clients/new?type=company", m("ClientEditScreen", "", "company") },
        { "/clients/new?type=individual", m("ClientEditScreen") },
        { "/clients/new?type=Company", m("ClientEditScreen") },
        { "/clients/new?type=company2", m("ClientEditScreen") },
        { "/clients/new?kind=company", m("ClientEditScreen") },
        { "/clients/c-1", m("ClientDetailScreen", "c-1") },
        { "/clients/c-1/edit", m("ClientEditScreen", "c-1") },
        { "/clients/c-1?type=company", m("ClientDetailScreen", "c-1") },
        { "/companies", m("CompaniesListScreen") },
        { "/cases", m("CasesListScreen") },
        { "/cases/new", m("CaseEditScreen") },
        { "/cases/new?type=company", m("CaseEditScreen") },
        { "/cases/k-9", m("CaseDetailScreen", "k-9") },
        { "/cases/k-9/edit", m("CaseEditScreen", "k-9") },
        { "/settings", m("SettingsScreen") },
        { "/devices", m("DevicesScreen") },
        { "/help", m("HelpScreen") },
        { "/calendar", m("CalendarScreen") },
        { "/reports", m("ReportsScreen") },
        { "/search", m("GlobalSearchScreen") },
        { "/minutes", m("PoliceReportsScreen") },
        { "/process-servers", m("ProcessServersScreen") },
        { "/starred", m("StarredScreen") },
        { "/tasks", m("TasksScreen") },
        { "/notifications", m("NotificationsScreen") },
        { "/about", m("AboutScreen") },
        { "/report-problem", m("ReportProblemScreen") },
        // An id with "/" (encoded) stays an id; route words count only as written.
        { "/cases/a%2Fb", m("CaseDetailScreen", "a/b") },
        { "/cases/%6Eew", m("CaseDetailScreen", "new") },
        { "/clients/%6Eew?type=company", m("ClientDetailScreen", "new") },
        { "/cases/k-9/%65dit", std::nullopt },
        { "/%63ases", std::nullopt },
        { "/cases/a%2Fb/edit", m("CaseEditScreen", "a/b") },
        { "/clients/%D9%85%D9%88%D9%83%D9%84", m("ClientDetailScreen", "موكل") },
        // Unknown locations.
        { "", std::nullopt },
        { "cases", std::nullopt },
        { "/nowhere", std::nullopt },
        { "/cases/k-9/delete", std::nullopt },
        { "/cases/k-9/edit/more", std::nullopt },
        { "/settings/x", std::nullopt },
        { "//cases", std::nullopt },
        { "/cases//edit", std::nullopt },
        { "/Clients", std::nullopt },
        { "/:id", std::nullopt },
        { "/clients/:id/more", std::nullopt },
    };
    // Presence is checked first, then each field, so one bad case does not stop the others from
    // being reported.
    for (const RouteCase& c : cases) {
        const auto got = matchLocation(QString::fromUtf8(c.location));
        EXPECT_EQ(got.has_value(), c.expected.has_value()) << c.location;
        if (got && c.expected) {
            EXPECT_EQ(got->screenType(), QString::fromUtf8(c.expected->screenType)) << c.location;
            EXPECT_EQ(got->id, QString::fromUtf8(c.expected->id)) << c.location;
            EXPECT_EQ(got->presetType, QString::fromUtf8(c.expected->presetType)) << c.location;
        }
    }
}

// Ids holding "/", "?", "#", "%", "..", spaces or Arabic text must come back unchanged from every
// record helper and route to the record's own screen.
TEST(RouteTableTest, RecordLocationsEncodeIdsSoTheyCannotRouteElsewhere)
{
    const QString ids[] = { QStringLiteral("3f2b1c0e-8a4d-4b6f-9c1e-2d3f4a5b6c7d"), QStringLiteral("a/b"),
        QStringLiteral("x/edit"), QStringLiteral("../settings"), QStringLiteral("q?type=company"),
        QStringLiteral("h#f"), QStringLiteral("100%"), QStringLiteral("new"), QStringLiteral("رقم ٥") };
    for (const QString& id : ids) {
        const auto detail = matchLocation(caseLocation(id));
        const auto edit = matchLocation(caseEditLocation(id));
        const auto client = matchLocation(clientLocation(id));
        const auto clientEdit = matchLocation(clientEditLocation(id));
        ASSERT_TRUE(detail && edit && client && clientEdit) << id.toStdString();
        const auto expect = [&id](const std::optional<RouteMatch>& match, const char* screenType) {
            EXPECT_EQ(match->screenType(), QString::fromUtf8(screenType)) << id.toStdString();
            EXPECT_EQ(match->id, id) << screenType;
            EXPECT_TRUE(match->presetType.isEmpty()) << screenType;
        };
        expect(detail, "CaseDetailScreen");
        expect(edit, "CaseEditScreen");
        expect(client, "ClientDetailScreen");
        expect(clientEdit, "ClientEditScreen");
    }
    // Plain ids are left as written, while "/" becomes "%2F", so "a/b" stays a single segment
    // before "/edit".
    EXPECT_EQ(caseLocation(QStringLiteral("abc-1")), QStringLiteral("/cases/abc-1"));
    EXPECT_EQ(clientEditLocation(QStringLiteral("a/b")), QStringLiteral("/clients/a%2Fb/edit"));
}

// Screen types of the router's pages in stack order, bottom first.
QStringList screens(const AppRouter& router)
{
    QStringList names;
    for (const auto& page : router.pages())
        names << page.match.screenType();
    return names;
}

// Gone to directly, every location stands on its route's parents, bottom first; pushed, it stands
// on whatever was there.
TEST(AppRouterTest, ParentsFormTheStack)
{
    // For each route, the expected stack is built by walking its parent patterns up the table. The
    // router's `go` must produce that stack, while `push` must only add the screen on top.
    for (const Route& route : kRoutes) {
        QStringList expected { text(route.screenType) };
        // Each parent is prepended, so the result reads bottom first. For example, the case detail
        // route gives CasesListScreen then CaseDetailScreen.
        for (std::u16string_view parent = route.parent; !parent.empty();) {
            const auto below = std::find_if(
                std::begin(kRoutes), std::end(kRoutes), [parent](const Route& r) { return r.pattern == parent; });
            // A parent must name a pattern that is in the table; otherwise the walk cannot
            // continue.
            ASSERT_NE(below, std::end(kRoutes)) << text(parent).toStdString();
            expected.prepend(text(below->screenType));
            parent = below->parent;
        }
        const QString path = pathOf(route);
        AppRouter router;
        ASSERT_TRUE(router.go(path)) << path.toStdString();
        EXPECT_EQ(screens(router), expected) << path.toStdString();
        EXPECT_EQ(router.location(), path);
        // `parentLocation` has a value exactly for routes whose table entry names a parent.
        EXPECT_EQ(parentLocation(path).has_value(), !route.parent.empty()) << path.toStdString();

        // Going to "/" leaves the shell alone, so the push that follows lands on a known one-page
        // stack.
        router.go(QStringLiteral("/"));
        router.push(path);
        EXPECT_EQ(screens(router), (QStringList { QStringLiteral("MainShell"), text(route.screenType) }))
            << path.toStdString();
    }
}

TEST(AppRouterTest, PushGoPopAndBack)
{
    AppRouter router;
    EXPECT_EQ(screens(router), QStringList { "MainShell" });
    EXPECT_FALSE(router.canPop());

    // `push` returns a positive number for a known location and 0 for an unknown one, which leaves
    // the stack as it was.
    EXPECT_GT(router.push(QStringLiteral("/cases/k1")), 0);
    EXPECT_EQ(screens(router), (QStringList { "MainShell", "CaseDetailScreen" }));
    EXPECT_EQ(router.push(QStringLiteral("/nowhere")), 0);
    EXPECT_EQ(router.depth(), 2);
    router.back();
    EXPECT_EQ(screens(router), QStringList { "MainShell" });
    // Kept to show that the next `back` builds a new shell page rather than keeping this one.
    const int shellKey = router.pages().first().key;

    // Back on the only page goes to "/": a new shell.
    router.back();
    EXPECT_EQ(screens(router), QStringList { "MainShell" });
    EXPECT_NE(router.pages().first().key, shellKey);

    // Going to a flat location leaves it alone on the stack; back leads to a new shell.
    EXPECT_TRUE(router.go(QStringLiteral("/settings")));
    EXPECT_EQ(screens(router), QStringList { "SettingsScreen" });
    router.back();
    EXPECT_EQ(screens(router), QStringList { "MainShell" });

    // A record location stands on its list; the detail screens' fallbacks.
    EXPECT_TRUE(router.go(QStringLiteral("/cases/k1")));
    EXPECT_EQ(screens(router), (QStringList { "CasesListScreen", "CaseDetailScreen" }));
    router.back(QStringLiteral("/cases"));
    EXPECT_EQ(screens(router), QStringList { "CasesListScreen" });
    router.back();
    EXPECT_EQ(screens(router), QStringList { "MainShell" });

    // An unknown location makes `go` return false and keeps the current stack.
    EXPECT_FALSE(router.go(QStringLiteral("/nowhere")));
    EXPECT_EQ(screens(router), QStringList { "MainShell" });

    router.go(QStringLiteral("/clients/c1/edit"));
    EXPECT_EQ(screens(router), (QStringList { "ClientsListScreen", "ClientEditScreen" }));
    EXPECT_EQ(router.location(), QStringLiteral("/clients/c1/edit"));
    router.pop();
    // After the pop only the list is left; `back` on the only page goes to the given location
    // instead of "/", so the list screen stays.
    router.back(QStringLiteral("/clients"));
    EXPECT_EQ(screens(router), QStringList { "ClientsListScreen" });
}

TEST(AppRouterTest, SignalsCarryTheScreenAndItsArguments)
{
    AppRouter router;
    QSignalSpy pushed(&router, &AppRouter::pushed);
    QSignalSpy replaced(&router, &AppRouter::replaced);
    router.push(QStringLiteral("/clients/new?type=company"));
    ASSERT_EQ(pushed.size(), 1);
    // Argument 1 of `pushed` is the screen type and argument 2 is the screen's argument map, which
    // carries the query's preset.
    EXPECT_EQ(pushed[0][1].toString(), QStringLiteral("ClientEditScreen"));
    EXPECT_EQ(pushed[0][2].toMap().value(QStringLiteral("presetType")).toString(), QStringLiteral("company"));
    router.go(QStringLiteral("/cases/a%2Fb"));
    ASSERT_EQ(replaced.size(), 1);
    // `replaced` carries the whole new stack as a list of page maps; the record page's `recordId`
    // argument is the decoded id.
    const QVariantList pages = replaced[0][0].toList();
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[1].toMap().value(QStringLiteral("arguments")).toMap().value(QStringLiteral("recordId")).toString(),
        QStringLiteral("a/b"));
    // `stack()` returns the same list the signal carried.
    EXPECT_EQ(router.stack(), pages);
}

TEST(AppRouterTest, GoAnnouncesTheNewStackBeforeThePagesItReplaced)
{
    AppRouter router;
    router.push(QStringLiteral("/cases/k1"));
    // The keys are read before `go` so the popped announcements can be matched to the old pages.
    const int shellKey = router.pages()[0].key;
    const int detailKey = router.pages()[1].key;
    QStringList events;
    QObject::connect(&router, &AppRouter::replaced, [&](const QVariantList& pages) {
        QStringList screens;
        for (const QVariant& page : pages)
            screens << page.toMap().value(QStringLiteral("screenType")).toString();
        events << QStringLiteral("replaced ") + screens.join(u',');
    });
    QObject::connect(&router, &AppRouter::popped,
        [&](int key, const QVariant&) { events << QStringLiteral("popped ") + QString::number(key); });
    router.go(QStringLiteral("/about"));
    // The new stack is announced first, then one `popped` per replaced page, bottom first.
    EXPECT_EQ(events,
        (QStringList { QStringLiteral("replaced AboutScreen"), QStringLiteral("popped ") + QString::number(shellKey),
            QStringLiteral("popped ") + QString::number(detailKey) }));
    const QVariantList stack = router.stack();
    ASSERT_EQ(stack.size(), 1);
    EXPECT_EQ(stack[0].toMap().value(QStringLiteral("key")).toInt(), router.pages()[0].key);
    // A flat route like "/about" gives its page an empty argument map.
    EXPECT_TRUE(stack[0].toMap().value(QStringLiteral("arguments")).toMap().isEmpty());
}

TEST(AppRouterTest, PushForResultGetsThePoppedValue)
{
    AppRouter router;
    // The single-shot fires only once `await` runs the event loop, after the page has been pushed.
    // The value given to `pop` becomes the result.
    QTimer::singleShot(0, &router, [&] { router.pop(QStringLiteral("picked-case")); });
    EXPECT_EQ(test::await(router.pushForResult(QStringLiteral("/cases"))).toString(), QStringLiteral("picked-case"));

    QTimer::singleShot(0, &router, [&] { router.pop(); });
    // A `pop` without a value resolves the wait with an invalid QVariant.
    EXPECT_FALSE(test::await(router.pushForResult(QStringLiteral("/cases"))).isValid());

    // A go that replaces the awaited page ends the wait without a result.
    QTimer::singleShot(0, &router, [&] { router.go(QStringLiteral("/")); });
    EXPECT_FALSE(test::await(router.pushForResult(QStringLiteral("/tasks"))).isValid());

    // An unknown location is never pushed, so the wait ends at once with no value.
    EXPECT_FALSE(test::await(router.pushForResult(QStringLiteral("/nowhere"))).isValid());
}

} // namespace
} // namespace bervasto
