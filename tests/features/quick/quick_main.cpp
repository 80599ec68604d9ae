#include "app/router/app_router.h"
#include "app/shell/shell_module_setup.h"
#include "core/db/app_database.h"
#include "core/db/open_database.h"
#include "core/di/container.h"
#include "core/di/qml/provider_handle.h"
#include "core/providers/core_providers.h"
#include "core/ui/module_setup.h"
#include "features/records/records_qml.h"

#include <QCoreApplication>
#include <QDir>
#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QtQuickTest>

#include <memory>

namespace {

// What one test file's engine runs on: a fresh encrypted database in a temporary folder and a
// provider container over it, as start-up wires them.
class RecordsHarness : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString screenshotDir READ screenshotDir CONSTANT)

public:
    explicit RecordsHarness(QObject* parent)
        : QObject(parent)
    {
        database_ = bervasto::openAppDatabaseAt(dir_.filePath(QStringLiteral("records.db")), QStringLiteral("k-42"));
        container_.overrideWithValue(bervasto::appDatabaseProvider, database_);
        container_.overrideWithValue(bervasto::deviceIdProvider, QStringLiteral("device-quick"));
        QDir().mkpath(screenshotDir());
    }
    bervasto::di::ProviderContainer& container() { return container_; }
    QString screenshotDir() const { return QStringLiteral(BERVASTO_SCREENSHOT_DIR); }

private:
    QTemporaryDir dir_;
    std::shared_ptr<bervasto::AppDatabase> database_;
    bervasto::di::ProviderContainer container_;
};

} // namespace

class RecordsTestSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        bervasto::loadAppFonts(QStringLiteral(BERVASTO_ASSETS_DIR));
        QQuickStyle::setStyle(QStringLiteral("Material"));
    }
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        bervasto::di::registerQmlTypes();
        bervasto::setUpUiModule(*engine);
        auto* router = new bervasto::AppRouter(QStringLiteral("/"), engine);
        bervasto::setUpShellModule(*engine, *router);
        // Kept past the engine: the view models it feeds end with the engine's items.
        auto* harness = new RecordsHarness(QCoreApplication::instance());
        bervasto::setUpRecordsModule(*engine, harness->container());
        engine->rootContext()->setContextProperty(QStringLiteral("harness"), harness);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(records_quick_tests, RecordsTestSetup)

#include "quick_main.moc"
