#include "core/navigation/router_qml.h"
#include "core/ui/keep_qml_module.h"

#include <QPointer>
#include <QQmlEngine>

BERVASTO_KEEP_QML_MODULE(Bervasto_Navigation);

namespace bervasto {
namespace {

constexpr char kRouterProperty[] = "_bervasto_router";

} // namespace

void setUpNavigationModule(QQmlEngine& engine, AppRouter& router)
{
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
