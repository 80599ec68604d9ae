/*
 * Registers the shell's QML side with an engine. The navigation module comes first and receives
 * the router. Then four shell screens are registered by name under the Bervasto.Shell module.
 */
#include "app/shell/shell_module_setup.h"

#include "core/navigation/router_qml.h"
#include "core/navigation/screen_registry.h"
#include "core/ui/keep_qml_module.h"

#include <QQmlEngine>

BERVASTO_KEEP_QML_MODULE(Bervasto_Shell);

namespace bervasto {

void setUpShellModule(QQmlEngine& engine, AppRouter& router)
{
    setUpNavigationModule(engine, router);
    registerModuleScreens(engine, QStringLiteral("Bervasto.Shell"),
        { QStringLiteral("MainShell"), QStringLiteral("HelpScreen"), QStringLiteral("AboutScreen"),
            QStringLiteral("ReportProblemScreen") });
}

} // namespace bervasto
