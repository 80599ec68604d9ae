#include "app/lock/lock_module.h"

#include <QPointer>
#include <QQmlEngine>
#include <QWindow>

extern void qml_register_types_Bervasto_Lock();

namespace bervasto {

namespace {

// Rides on the engine, so every view model the engine makes finds the same container.
class LockScope : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    di::ProviderContainer* container = nullptr;
};

} // namespace

void setUpLockModule(QQmlEngine& engine, di::ProviderContainer& container)
{
    // Taking the address keeps the module's registration linked in from the static library.
    static void (*const volatile keepRegistration)() = &qml_register_types_Bervasto_Lock;
    (void)keepRegistration;
    engine.addImportPath(QStringLiteral("qrc:/"));
    auto* scope = engine.findChild<LockScope*>(QString(), Qt::FindDirectChildrenOnly);
    if (!scope)
        scope = new LockScope(&engine);
    scope->container = &container;
}

namespace lockui {

di::ProviderContainer* containerOf(const QObject* object)
{
    const QQmlEngine* engine = object ? qmlEngine(object) : nullptr;
    const auto* scope = engine ? engine->findChild<LockScope*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    return scope ? scope->container : nullptr;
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

#include "lock_module.moc"
