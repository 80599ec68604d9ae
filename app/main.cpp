// The application module's entry point, called by the engine once its view exists.

#include "bervasto/module.h"
#include "core/platform/app_messenger.h"

#include <QQmlError>

#include <cstdio>

BERVASTO_MODULE_ENTRY
{
    bervasto::platform::setAppMessenger(&context.messenger());
    QQuickView* view = context.view();
    view->setSource(QUrl(QStringLiteral("qrc:/Bervasto/App/Main.qml")));
    if (view->status() != QQuickView::Ready) {
        for (const QQmlError& error : view->errors())
            std::fprintf(stderr, "bervasto: %s\n", qPrintable(error.toString()));
        return 1;
    }
    return 0;
}
