#include "app/router/app_router.h"
#include "app/shell/shell_module_setup.h"
#include "core/di/qml/provider_handle.h"
#include "features/records/records_qml.h"
#include "support/quick_records.h"
#include "support/quick_setup.h"

#include <QCoreApplication>
#include <QDir>
#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

namespace {

// What one test file's engine runs on, and where its screenshots go.
class RecordsHarness : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString screenshotDir READ screenshotDir CONSTANT)

public:
    explicit RecordsHarness(QObject* parent)
        : QObject(parent)
    {
        QDir().mkpath(screenshotDir());
    }
    bervasto::di::ProviderContainer& container() { return records_.container; }
    QString screenshotDir() const { return QStringLiteral(BERVASTO_SCREENSHOT_DIR); }

private:
    bervasto::test::QuickRecords records_ { QStringLiteral("records") };
};

} // namespace

class RecordsTestSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() { bervasto::test::setUpQuickTestApplication(); }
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
