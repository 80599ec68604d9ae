#pragma once

#include "core/navigation/app_router.h"

#include <QObject>
#include <QtQml/qqml.h>

class QQmlEngine;
class QJSEngine;

namespace bervasto {

// The program's one router as the QML singleton `Router`: screens call Router.push("/clients"),
// Router.go("/"), Router.back() (or Router.back("/cases") on a detail screen) and Router.pop().
// The instance is the one handed to setUpNavigationModule for the engine.
struct RouterForeign {
    Q_GADGET
    QML_FOREIGN(bervasto::AppRouter)
    QML_NAMED_ELEMENT(Router)
    QML_SINGLETON

public:
    static AppRouter* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);
};

// The locations of records, percent-encoded so that no id can route elsewhere:
// Router.push(Locations.caseDetail(id)).
class LocationsQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Locations)
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE QString clientDetail(const QString& id) const { return clientLocation(id); }
    Q_INVOKABLE QString clientEdit(const QString& id) const { return clientEditLocation(id); }
    Q_INVOKABLE QString caseDetail(const QString& id) const { return caseLocation(id); }
    Q_INVOKABLE QString caseEdit(const QString& id) const { return caseEditLocation(id); }
};

// Makes Bervasto.Navigation importable in an engine and gives its `Router` the program's router,
// which must outlive the engine's QML objects; it stays owned by the caller.
void setUpNavigationModule(QQmlEngine& engine, AppRouter& router);

} // namespace bervasto
