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

// Changes one setting of both themes, to see the components follow what the theme says; reset()
// gives the program's themes back.
class ThemeSettings : public QObject {
    Q_OBJECT

public:
    explicit ThemeSettings(QQmlEngine* engine)
        : QObject(engine)
        , engine_(engine)
    {
    }

    Q_INVOKABLE void set(const QString& name, const QVariant& value)
    {
        auto* theme = themeOf();
        if (!theme)
            return;
        bervasto::AppTheme light = bervasto::lightTheme();
        bervasto::AppTheme dark = bervasto::darkTheme();
        for (bervasto::AppTheme* t : {&light, &dark}) {
            if (name == QLatin1String("inputBorderVisible"))
                t->inputBorderVisible = value.toBool();
            else if (name == QLatin1String("inputDense"))
                t->inputDense = value.toBool();
            else if (name == QLatin1String("inputFilled"))
                t->inputFilled = value.toBool();
            else if (name == QLatin1String("inputLabelAtStart"))
                t->inputLabelAtStart = value.toBool();
            else if (name == QLatin1String("appBarCenterTitle"))
                t->appBarCenterTitle = value.toBool();
            else if (name == QLatin1String("appBarScrolledUnderElevation"))
                t->appBarScrolledUnderElevation = value.toReal();
            else if (name == QLatin1String("cardElevation"))
                t->cardElevation = value.toReal();
            else
                qFatal("no theme setting %s", qPrintable(name));
        }
        theme->setThemes(light, dark);
    }

    Q_INVOKABLE void reset()
    {
        if (auto* theme = themeOf())
            theme->setThemes(bervasto::lightTheme(), bervasto::darkTheme());
    }

private:
    bervasto::UiTheme* themeOf() const
    {
        return engine_ ? engine_->singletonInstance<bervasto::UiTheme*>(qmlTypeId("Bervasto.Ui", 1, 0, "Theme"))
                       : nullptr;
    }

    QPointer<QQmlEngine> engine_;
};

// Loads the fonts from the build tree's asset folder and makes Bervasto.Ui importable.
class UiTestSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        bervasto::test::setUpQuickTestApplication();
    }
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        bervasto::setUpUiModule(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("themeClock"), new ThemeClock(engine));
        engine->rootContext()->setContextProperty(QStringLiteral("themeSettings"), new ThemeSettings(engine));
    }
};

QUICK_TEST_MAIN_WITH_SETUP(ui_quick_tests, UiTestSetup)

#include "quick_main.moc"
