#pragma once

#include "app/router/app_router.h"

#include <QObject>
#include <QtQml/qqml.h>

class QQmlEngine;
class QJSEngine;

namespace bervasto {

// The program's one router as the QML singleton `Router`: screens call Router.push("/clients"),
// Router.go("/"), Router.back() (or Router.back("/cases") on a detail screen) and Router.pop().
// The instance is the one handed to setUpShellModule for the engine.
struct RouterForeign {
    Q_GADGET
    QML_FOREIGN(bervasto::AppRouter)
    QML_NAMED_ELEMENT(Router)
    QML_SINGLETON

public:
    static AppRouter* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);
};

} // namespace bervasto
