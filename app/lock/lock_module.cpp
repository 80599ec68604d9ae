#include "app/lock/lock_module.h"

#include "core/di/qml/qml_scope.h"

#include <QPointer>
#include <QQmlEngine>
#include <QWindow>

extern void qml_register_types_Bervasto_Lock();

namespace bervasto {

void setUpLockModule(QQmlEngine& engine, di::ProviderContainer& container)
{
    // Taking the address keeps the module's registration linked in from the static library.
    static void (*const volatile keepRegistration)() = &qml_register_types_Bervasto_Lock;
    (void)keepRegistration;
    engine.addImportPath(QStringLiteral("qrc:/"));
    di::setQmlContainer(engine, container);
}

namespace lockui {

di::ProviderContainer* containerOf(const QObject* object)
{
    return di::qmlContainerOf(object);
}

bool isForeground(const QWindow* window)
{
    if (!window || !window->isVisible())
        return false;
    const QWindow::Visibility visibility = window->visibility();
    return visibility != QWindow::Hidden && visibility != QWindow::Minimized;
}

} // namespace lockui
} // namespace bervasto
