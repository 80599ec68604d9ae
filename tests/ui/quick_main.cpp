#include "core/ui/module_setup.h"
#include "core/ui/theme_object.h"
#include "support/quick_setup.h"

#include <QObject>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQuickTest>

#include <map>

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
        using Setter = void (*)(bervasto::AppTheme&, const QVariant&);
        static const std::map<QString, Setter> setters = {
            { "inputBorderVisible",
                [](bervasto::AppTheme& t, const QVariant& v) { t.inputBorderVisible = v.toBool(); } },
            { "inputDense", [](bervasto::AppTheme& t, const QVariant& v) { t.inputDense = v.toBool(); } },
            { "inputFilled", [](bervasto::AppTheme& t, const QVariant& v) { t.inputFilled = v.toBool(); } },
            { "inputLabelAtStart", [](bervasto::AppTheme& t, const QVariant& v) { t.inputLabelAtStart = v.toBool(); } },
            { "appBarCenterTitle", [](bervasto::AppTheme& t, const QVariant& v) { t.appBarCenterTitle = v.toBool(); } },
            { "appBarScrolledUnderElevation",
                [](bervasto::AppTheme& t, const QVariant& v) { t.appBarScrolledUnderElevation = v.toReal(); } },
            { "cardElevation", [](bervasto::AppTheme& t, const QVariant& v) { t.cardElevation = v.toReal(); } },
        };
        const auto setter = setters.find(name);
        if (setter == setters.end())
            qFatal("no theme setting %s", qPrintable(name));
        setter->second(light, value);
        setter->second(dark, value);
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
    void applicationAvailable() { bervasto::test::setUpQuickTestApplication(); }
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        bervasto::setUpUiModule(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("themeClock"), new ThemeClock(engine));
        engine->rootContext()->setContextProperty(QStringLiteral("themeSettings"), new ThemeSettings(engine));
    }
};

QUICK_TEST_MAIN_WITH_SETUP(ui_quick_tests, UiTestSetup)

#include "quick_main.moc"
