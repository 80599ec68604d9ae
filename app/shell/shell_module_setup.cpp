#include "app/shell/shell_module_setup.h"

#include "core/di/qml/keep_qml_module.h"
#include "core/navigation/router_qml.h"

#include <QQmlEngine>

BERVASTO_KEEP_QML_MODULE(Bervasto_Shell);

namespace bervasto {

void setUpShellModule(QQmlEngine& engine, AppRouter& router)
{
    setUpNavigationModule(engine, router);
}

} // namespace bervasto
