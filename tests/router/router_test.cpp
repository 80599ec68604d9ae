/*
 * Tests the route table and the navigation stack built on it. The table tests give location
 * strings to matchLocation and compare the screen, record id and preset client type it returns, or
 * that nothing matched. The location helpers are checked by sending awkward ids through them and
 * back through matchLocation. The AppRouter tests drive push, go, pop and back on one router and
 * read its pages, signals and stack after each step. That includes the order in which go announces
 * a replaced stack, and the values pushForResult hands back.
 */
#include "core/navigation/app_router.h"
#include "support/run.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTimer>

namespace bervasto {
namespace {

// One row of the table: a location as typed and the match it should give. An empty optional means
// the location reaches no screen.
struct RouteCase {
    const char* location;
    std::optional<RouteMatch> expected;
};

TEST(RouteTableTest, LocationsResolveToTheirScreens)
{
    using S = Screen;
    // Builds an expected match whose id defaults to an empty string and whose preset type defaults
    // to none. For example, m(S::ClientsList) is the list screen with no record id and no preset.
    const auto m = [](S screen, const char* id = "", std::optional<ClientType> preset = {}) {
        return std::optional<RouteMatch>(RouteMatch { screen, QString::fromUtf8(id), preset });
    };
    // As the rows show, only type=company in exact lower case sets a preset, and only on
    // /clients/new. Any other key or value, and any query on a record or case location, is
    // ignored. A trailing slash on a list still matches, but an empty segment, an extra or unknown
    // word, or a different letter case gives no match.
    const RouteCase cases[] = {
        { "/", m(S::MainShell) },
        { "/clients", m(S::ClientsList) },
        { "/clients/", m(S::ClientsList) },
        { "/clients/new", m(S::ClientEdit) },
        { "/clients/new?type=company", m(S::ClientEdit, "", ClientType::company) },
        { "/clients/new?type=individual", m(S::ClientEdit) },
        { "/clients/new?type=Company", m(S::ClientEdit) },
        { "/clients/new?type=company2", m(S::ClientEdit) },
        { "/clients/new?kind=company", m(S::ClientEdit) },
        { "/clients/c-1", m(S::ClientDetail, "c-1") },
        { "/clients/c-1/edit", m(S::ClientEdit, "c-1") },
        { "/clients/c-1?type=company", m(S::ClientDetail, "c-1") },
        { "/companies", m(S::CompaniesList) },
        { "/cases", m(S::CasesList) },
        { "/cases/new", m(S::CaseEdit) },
        { "/cases/new?type=company", m(S::CaseEdit) },
        { "/cases/k-9", m(S::CaseDetail, "k-9") },
        { "/cases/k-9/edit", m(S::CaseEdit, "k-9") },
        { "/settings", m(S::Settings) },
        { "/devices", m(S::Devices) },
        { "/help", m(S::Help) },
        { "/calendar", m(S::Calendar) },
        { "/reports", m(S::Reports) },
        { "/search", m(S::GlobalSearch) },
        { "/minutes", m(S::PoliceReports) },
        { "/process-servers", m(S::ProcessServers) },
        { "/starred", m(S::Starred) },
        { "/tasks", m(S::Tasks) },
        { "/notifications", m(S::Notifications) },
        { "/about", m(S::About) },
        { "/report-problem", m(S::ReportProblem) },
        // An id with "/" (encoded) stays an id; route words count only as written.
        { "/cases/a%2Fb", m(S::CaseDetail, "a/b") },
        { "/cases/%6Eew", m(S::CaseDetail, "new") },
        { "/clients/%6Eew?type=company", m(S::ClientDetail, "new") },
        { "/cases/k-9/%65dit", std::nullopt },
        { "/%63ases", std::nullopt },
        { "/cases/a%2Fb/edit", m(S::CaseEdit, "a/b") },
        { "/clients/%D9%85%D9%88%D9%83%D9%84", m(S::ClientDetail, "موكل") },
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
    };
    // has_value is compared first, so a missing or unexpected match is reported with its location.
    // The fields are compared only when both sides matched, which keeps the dereferences valid.
    for (const RouteCase& c : cases) {
        const auto got = matchLocation(QString::fromUtf8(c.location));
        EXPECT_EQ(got.has_value(), c.expected.has_value()) << c.location;
        if (got && c.expected) {
            EXPECT_EQ(got->screen, c.expected->screen) << c.location;
            EXPECT_EQ(got->id, c.expected->id) << c.location;
            EXPECT_EQ(got->presetType, c.expected->presetType) << c.location;
        }
    }
}

TEST(RouteTableTest, RecordLocationsEncodeIdsSoTheyCannotRouteElsewhere)
{
    // Each id would break a naive string join: an embedded slash, a trailing route word, a
    // parent-directory step, a query, a fragment, a bare percent sign, the word new, and Arabic
    // text with a space.
    const QString ids[] = { QStringLiteral("3f2b1c0e-8a4d-4b6f-9c1e-2d3f4a5b6c7d"), QStringLiteral("a/b"),
        QStringLiteral("x/edit"), QStringLiteral("../settings"), QStringLiteral("q?type=company"),
        QStringLiteral("h#f"), QStringLiteral("100%"), QStringLiteral("new"), QStringLiteral("رقم ٥") };
    for (const QString& id : ids) {
        const auto detail = matchLocation(caseLocation(id));
        const auto edit = matchLocation(caseEditLocation(id));
        const auto client = matchLocation(clientLocation(id));
        const auto clientEdit = matchLocation(clientEditLocation(id));
        // All four helpers must round-trip; ASSERT stops this id here, before the dereferences
        // below, if any of them fails to match.
        ASSERT_TRUE(detail && edit && client && clientEdit) << id.toStdString();
        // The whole match is compared, so the id must come back exactly as given and no preset
        // type may appear, even for the id that carries a query.
        EXPECT_EQ(*detail, (RouteMatch { Screen::CaseDetail, id, {} }));
        EXPECT_EQ(*edit, (RouteMatch { Screen::CaseEdit, id, {} }));
        EXPECT_EQ(*client, (RouteMatch { Screen::ClientDetail, id, {} }));
        EXPECT_EQ(*clientEdit, (RouteMatch { Screen::ClientEdit, id, {} }));
    }
    // A plain id passes through unchanged, while a slash in an id becomes %2F, so the id stays one
    // path segment and edit stays the last word.
    EXPECT_EQ(caseLocation(QStringLiteral("abc-1")), QStringLiteral("/cases/abc-1"));
    EXPECT_EQ(clientEditLocation(QStringLiteral("a/b")), QStringLiteral("/clients/a%2Fb/edit"));
}

// The screen type names of the router's pages, bottom first, so a whole stack can be checked
// against one list.
QStringList screens(const AppRouter& router)
{
    QStringList names;
    for (const auto& page : router.pages())
        names << screenTypeName(page.match.screen);
    return names;
}

TEST(AppRouterTest, PushGoPopAndBack)
{
    AppRouter router;
    // A new router starts with the main shell as its only page, and that page cannot be popped.
    EXPECT_EQ(screens(router), QStringList { "MainShell" });
    EXPECT_FALSE(router.canPop());

    // push returns a positive value for a known location and 0 for an unknown one, and the failed
    // push leaves the depth at two.
    EXPECT_GT(router.push(QStringLiteral("/cases/k1")), 0);
    EXPECT_EQ(screens(router), (QStringList { "MainShell", "CaseDetailScreen" }));
    EXPECT_EQ(router.push(QStringLiteral("/nowhere")), 0);
    EXPECT_EQ(router.depth(), 2);
    router.back();
    EXPECT_EQ(screens(router), QStringList { "MainShell" });
    // The shell's key is kept to show that a back from the lone page builds a new shell page with
    // a different key, rather than leaving the old one in place.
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

    // An unknown location makes go return false and leaves the stack as it was.
    EXPECT_FALSE(router.go(QStringLiteral("/nowhere")));
    EXPECT_EQ(screens(router), QStringList { "MainShell" });

    router.go(QStringLiteral("/clients/c1/edit"));
    EXPECT_EQ(screens(router), (QStringList { "ClientsListScreen", "ClientEditScreen" }));
    EXPECT_EQ(router.location(), QStringLiteral("/clients/c1/edit"));
    // After the pop, the list is the only page, so back with /clients ends on the clients list
    // rather than on the new shell that a bare back gives.
    router.pop();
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
    // In the pushed signal, index 1 holds the screen type name and index 2 holds the argument map,
    // where the preset arrives as the string company.
    EXPECT_EQ(pushed[0][1].toString(), QStringLiteral("ClientEditScreen"));
    EXPECT_EQ(pushed[0][2].toMap().value(QStringLiteral("presetType")).toString(), QStringLiteral("company"));
    // A go announces the full new stack in one replaced signal. The second page, the case detail,
    // carries the decoded id a/b as its recordId, and the router's stack equals the announced
    // list.
    router.go(QStringLiteral("/cases/a%2Fb"));
    ASSERT_EQ(replaced.size(), 1);
    const QVariantList pages = replaced[0][0].toList();
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[1].toMap().value(QStringLiteral("arguments")).toMap().value(QStringLiteral("recordId")).toString(),
        QStringLiteral("a/b"));
    EXPECT_EQ(router.stack(), pages);
}

TEST(AppRouterTest, GoAnnouncesTheNewStackBeforeThePagesItReplaced)
{
    AppRouter router;
    router.push(QStringLiteral("/cases/k1"));
    // The keys are taken before the go, so the popped events can be matched to the pages that were
    // replaced.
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
    // The listeners log the order: replaced with the new stack comes first, then popped for each
    // old page, shell before detail.
    router.go(QStringLiteral("/about"));
    EXPECT_EQ(events,
        (QStringList { QStringLiteral("replaced AboutScreen"), QStringLiteral("popped ") + QString::number(shellKey),
            QStringLiteral("popped ") + QString::number(detailKey) }));
    const QVariantList stack = router.stack();
    ASSERT_EQ(stack.size(), 1);
    EXPECT_EQ(stack[0].toMap().value(QStringLiteral("key")).toInt(), router.pages()[0].key);
    // The about page's arguments map is empty, since it has no record id or preset.
    EXPECT_TRUE(stack[0].toMap().value(QStringLiteral("arguments")).toMap().isEmpty());
}

TEST(AppRouterTest, PushForResultGetsThePoppedValue)
{
    AppRouter router;
    // The zero-delay timer fires only after pushForResult has pushed its page, so the pop closes
    // that page and its value becomes the awaited result.
    QTimer::singleShot(0, &router, [&] { router.pop(QStringLiteral("picked-case")); });
    EXPECT_EQ(test::await(router.pushForResult(QStringLiteral("/cases"))).toString(), QStringLiteral("picked-case"));

    QTimer::singleShot(0, &router, [&] { router.pop(); });
    // A pop without a value gives an invalid QVariant as the result.
    EXPECT_FALSE(test::await(router.pushForResult(QStringLiteral("/cases"))).isValid());

    // A go that replaces the awaited page ends the wait without a result.
    QTimer::singleShot(0, &router, [&] { router.go(QStringLiteral("/")); });
    EXPECT_FALSE(test::await(router.pushForResult(QStringLiteral("/tasks"))).isValid());

    // An unknown location pushes nothing, and the wait gives no result without any timer to end
    // it.
    EXPECT_FALSE(test::await(router.pushForResult(QStringLiteral("/nowhere"))).isValid());
}

} // namespace
} // namespace bervasto
