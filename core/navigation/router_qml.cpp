#include "core/navigation/router_qml.h"

#include <QPointer>
#include <QQmlEngine>

extern void qml_register_types_Bervasto_Navigation();

namespace bervasto {
namespace {

constexpr char kRouterProperty[] = "_bervasto_router";

} // namespace

void setUpNavigationModule(QQmlEngine& engine, AppRouter& router)
{
    // Taking the address keeps the module's registration linked in from the static library.
    static void (*const volatile keepRegistration)() = &qml_register_types_Bervasto_Navigation;
    (void)keepRegistration;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QJSEngine::setObjectOwnership(&router, QJSEngine::CppOwnership);
    engine.setProperty(kRouterProperty, QVariant::fromValue(QPointer<QObject>(&router)));
}

AppRouter* RouterForeign::create(QQmlEngine* qmlEngine, QJSEngine*)
{
    // Without setUpNavigationModule the engine reports the singleton as unavailable.
    if (!qmlEngine)
        return nullptr;
    const QPointer<QObject> router = qmlEngine->property(kRouterProperty).value<QPointer<QObject>>();
    return qobject_cast<AppRouter*>(router.data());
}

} // namespace bervasto

#include "moc_router_qml.cpp"
