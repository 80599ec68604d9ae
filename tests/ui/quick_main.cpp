#include "core/ui/module_setup.h"
#include "core/ui/theme_object.h"
#include "support/quick_setup.h"

#include <QObject>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQuickTest>

// Moves the theme's running colour transition to a point in its time, so that tests look at it
// mid-way without waiting.
class ThemeClock : public QObject {
    Q_OBJECT

public:
    explicit ThemeClock(QQmlEngine* engine)
        : QObject(engine)
        , engine_(engine)
    {
    }

    Q_INVOKABLE void seek(int millis)
    {
        auto* theme = engine_->singletonInstance<bervasto::UiTheme*>(qmlTypeId("Bervasto.Ui", 1, 0, "Theme"));
        if (theme)
            theme->transition().setCurrentTime(millis);
    }

private:
    QPointer<QQmlEngine> engine_;
};

// Loads the fonts from the build tree's asset folder and makes Bervasto.Ui importable.
class UiTestSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() { bervasto::test::setUpQuickTestApplication(); }
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        bervasto::setUpUiModule(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("themeClock"), new ThemeClock(engine));
    }
};

QUICK_TEST_MAIN_WITH_SETUP(ui_quick_tests, UiTestSetup)

#include "quick_main.moc"
