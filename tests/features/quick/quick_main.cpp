#include "app/shell/shell_module_setup.h"
#include "core/di/qml/provider_handle.h"
#include "core/di/qml/qml_scope.h"
#include "core/navigation/app_router.h"
#include "support/quick_features.h"
#include "support/quick_records.h"
#include "support/quick_setup.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QObject>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>
#include <vector>

namespace {

// What one test file's engine runs on, and where its screenshots go. freshDatabase() gives the
// elements made after it an empty database of their own, so each test sets up what it needs.
class RecordsHarness : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString screenshotDir READ screenshotDir CONSTANT)

public:
    RecordsHarness(QQmlEngine* engine, QObject* parent)
        : QObject(parent)
        , engine_(engine)
    {
        QDir().mkpath(screenshotDir());
        freshDatabase();
    }
    bervasto::di::ProviderContainer& container() { return records_.back()->container; }
    QString screenshotDir() const { return QStringLiteral(BERVASTO_SCREENSHOT_DIR); }

    Q_INVOKABLE void freshDatabase()
    {
        // The earlier ones stay until the harness ends: elements of a finished test may still
        // be on their way out.
        records_.push_back(
            std::make_unique<bervasto::test::QuickRecords>(QStringLiteral("records-%1").arg(records_.size())));
        if (engine_)
            bervasto::di::setQmlContainer(*engine_, container());
    }

    // Replaces a table behind the program's back with one of no usable columns and writes a row
    // to it, so the watched queries over it re-run and fail.
    Q_INVOKABLE void breakTable(const QString& table)
    {
        drops_.push_back(records_.back()->database->directStatement(
            QStringLiteral("DROP TABLE %1; CREATE TABLE %1(x); INSERT INTO %1 VALUES (1);").arg(table)));
    }

private:
    QPointer<QQmlEngine> engine_;
    std::vector<QCoro::Task<void>> drops_;
    std::vector<std::unique_ptr<bervasto::test::QuickRecords>> records_;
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
        auto* harness = new RecordsHarness(engine, QCoreApplication::instance());
        bervasto::test::setUpQuickFeatures(*engine, harness->container());
        engine->rootContext()->setContextProperty(QStringLiteral("harness"), harness);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(records_quick_tests, RecordsTestSetup)

#include "quick_main.moc"
