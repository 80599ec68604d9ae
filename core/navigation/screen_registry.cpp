#include "core/navigation/screen_registry.h"

#include <QQmlEngine>

namespace bervasto {

ScreenRegistry& ScreenRegistry::of(QQmlEngine& engine)
{
    auto* registry = engine.findChild<ScreenRegistry*>(QString(), Qt::FindDirectChildrenOnly);
    if (!registry) {
        registry = new ScreenRegistry(&engine);
        QJSEngine::setObjectOwnership(registry, QJSEngine::CppOwnership);
    }
    return *registry;
}

ScreenRegistry* ScreenRegistry::create(QQmlEngine* qmlEngine, QJSEngine*)
{
    return qmlEngine ? &of(*qmlEngine) : nullptr;
}

void registerModuleScreens(QQmlEngine& engine, const QString& uri, std::initializer_list<QString> screenTypes)
{
    engine.addImportPath(QStringLiteral("qrc:/"));
    const QString folder = QStringLiteral("qrc:/") + QString(uri).replace(u'.', u'/') + u'/';
    for (const QString& type : screenTypes)
        registerScreen(engine, type, QUrl(folder + type + QStringLiteral(".qml")));
}

} // namespace bervasto

#include "moc_screen_registry.cpp"
