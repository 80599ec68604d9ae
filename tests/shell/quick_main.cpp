#include "app/router/app_router.h"
#include "app/shell/shell_module_setup.h"
#include "core/db/open_database.h"
#include "core/di/container.h"
#include "core/di/qml/provider_handle.h"
#include "core/providers/core_providers.h"
#include "core/ui/module_setup.h"
#include "features/records/records_qml.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <QObject>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQuickTest>

namespace {

// The record screens the navigator shows need a container over a real database.
struct Records : QObject {
    explicit Records(QObject* parent) : QObject(parent)
    {
        database = bervasto::openAppDatabaseAt(dir.filePath(QStringLiteral("shell.db")), QStringLiteral("k-shell"));
        container.overrideWithValue(bervasto::appDatabaseProvider, database);
        container.overrideWithValue(bervasto::deviceIdProvider, QStringLiteral("device-shell"));
    }
    QTemporaryDir dir;
    std::shared_ptr<bervasto::AppDatabase> database;
    bervasto::di::ProviderContainer container;
};

} // namespace

// Fonts and style once; for every test file's engine the modules and a router of its own.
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
        bervasto::di::registerQmlTypes();
        // Kept past the engine: the view models it feeds end with the engine's items.
        auto* records = new Records(QCoreApplication::instance());
        bervasto::setUpRecordsModule(*engine, records->container);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(shell_quick_tests, ShellTestSetup)

#include "quick_main.moc"
