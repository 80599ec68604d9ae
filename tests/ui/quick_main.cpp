#include "core/ui/module_setup.h"

#include <QObject>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQuickTest>

// Loads the fonts from the build tree's asset folder and makes Bervasto.Ui importable.
class UiTestSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        bervasto::loadAppFonts(QStringLiteral(BERVASTO_ASSETS_DIR));
        QQuickStyle::setStyle(QStringLiteral("Material"));
    }
    void qmlEngineAvailable(QQmlEngine* engine) { bervasto::setUpUiModule(*engine); }
};

QUICK_TEST_MAIN_WITH_SETUP(ui_quick_tests, UiTestSetup)

#include "quick_main.moc"
