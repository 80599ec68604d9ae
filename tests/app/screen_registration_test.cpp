#include "app/settings/settings_qml.h"
#include "app/shell/shell_module_setup.h"
#include "app/startup/features.h"
#include "core/di/container.h"
#include "core/navigation/app_router.h"
#include "core/navigation/screen_registry.h"

#include <gtest/gtest.h>

#include <QQmlEngine>

namespace bervasto {
namespace {

// With the modules start-up sets up, every route and every tab of the main shell has a file to
// show: the navigator shows nothing for a type no one registered.
TEST(ScreenRegistrationTest, EveryRouteAndTabHasItsScreen)
{
    QQmlEngine engine;
    AppRouter router;
    di::ProviderContainer container;
    setUpShellModule(engine, router);
    setUpSettingsModule(engine);
    setUpFeatures(engine, container);
    const ScreenRegistry& registry = ScreenRegistry::of(engine);

    QStringList types { QStringLiteral("HomeScreen"), QStringLiteral("CasesListScreen"),
        QStringLiteral("TasksScreen") };
    for (const Route& route : kRoutes)
        types << QStringView(route.screenType.data(), qsizetype(route.screenType.size())).toString();
    for (const QString& type : types) {
        const QUrl url = registry.urlOf(type);
        EXPECT_TRUE(url.isValid()) << type.toStdString();
        EXPECT_TRUE(url.path().endsWith(u'/' + type + QStringLiteral(".qml"))) << url.toString().toStdString();
    }
}

} // namespace
} // namespace bervasto
