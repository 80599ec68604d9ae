#include "app/router/app_router.h"
#include "app/shell/shell_module_setup.h"
#include "core/ui/module_setup.h"

#include <QObject>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQuickTest>

// Fonts and style once; for every test file's engine the two modules and a router of its own.
class ShellTestSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        bervasto::loadAppFonts(QStringLiteral(BERVASTO_ASSETS_DIR));
        QQuickStyle::setStyle(QStringLiteral("Material"));
    }
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        bervasto::setUpUiModule(*engine);
        auto* router = new bervasto::AppRouter(QStringLiteral("/"), engine);
        bervasto::setUpShellModule(*engine, *router);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(shell_quick_tests, ShellTestSetup)

#include "quick_main.moc"
