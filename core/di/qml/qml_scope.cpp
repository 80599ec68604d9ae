#include "core/di/qml/qml_scope.h"

#include <QPointer>
#include <QQmlEngine>

namespace bervasto::di {

namespace {

// Rides on the engine as its child, so it ends with the engine.
class QmlScope : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ProviderContainer* container = nullptr;
};

QmlScope* scopeOf(const QQmlEngine* engine)
{
    return engine ? engine->findChild<QmlScope*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

void setQmlContainer(QQmlEngine& engine, ProviderContainer& container)
{
    QmlScope* scope = scopeOf(&engine);
    if (!scope)
        scope = new QmlScope(&engine);
    scope->container = &container;
}

ProviderContainer* qmlContainerOf(const QObject* object)
{
    const QmlScope* scope = scopeOf(object ? qmlEngine(object) : nullptr);
    return scope ? scope->container : nullptr;
}

} // namespace bervasto::di

#include "qml_scope.moc"
