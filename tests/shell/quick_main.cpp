#include "support/quick_engine.h"
#include "support/quick_features.h"
#include "support/quick_setup.h"
#include "support/stand_in_screens.h"

#include <QCoreApplication>
#include <QObject>
#include <QQmlEngine>
#include <QtQuickTest>

namespace {

struct RecordsHolder : QObject {
    using QObject::QObject;
    bervasto::test::QuickRecords records { QStringLiteral("shell") };
};

} // namespace

// Fonts and style once; for every test file's engine the modules and a router of its own.
class ShellTestSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() { bervasto::test::setUpQuickTestApplication(); }
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        bervasto::test::setUpShellEngine(*engine);
        // Kept past the engine: the view models it feeds end with the engine's items.
        // The record screens the navigator shows need a container over a real database.
        auto* records = new RecordsHolder(QCoreApplication::instance());
        // The home tab would check for updates and the devices screen start the sync service; the
        // settings screen is the settings tests' own.
        bervasto::test::setUpQuickFeatures(*engine, records->records.container, { "home", "sync" });
        bervasto::test::registerStandInScreens(*engine,
            { QStringLiteral("HomeScreen"), QStringLiteral("NotificationsScreen"), QStringLiteral("SettingsScreen"),
                QStringLiteral("DevicesScreen") });
    }
};

QUICK_TEST_MAIN_WITH_SETUP(shell_quick_tests, ShellTestSetup)

#include "quick_main.moc"
