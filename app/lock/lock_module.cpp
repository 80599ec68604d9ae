#include "app/lock/lock_module.h"

#include "core/di/qml/qml_scope.h"
#include "core/ui/keep_qml_module.h"

#include <QPointer>
#include <QQmlEngine>
#include <QWindow>

BERVASTO_KEEP_QML_MODULE(Bervasto_Lock);

namespace bervasto {

void setUpLockModule(QQmlEngine& engine, di::ProviderContainer& container)
{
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
