#include "app/shell/shell_module_setup.h"

#include "core/navigation/router_qml.h"

#include <QQmlEngine>

extern void qml_register_types_Bervasto_Shell();

namespace bervasto {

void setUpShellModule(QQmlEngine& engine, AppRouter& router)
{
    // Taking the address keeps the module's registration linked in from the static library.
    static void (*const volatile keepRegistration)() = &qml_register_types_Bervasto_Shell;
    (void)keepRegistration;
    setUpNavigationModule(engine, router);
}

} // namespace bervasto
