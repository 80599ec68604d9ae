#include "app/shell/shell_module_setup.h"
#include "core/di/qml/qml_scope.h"
#include "core/navigation/app_router.h"
#include "features/cases/application/cases_controller.h"
#include "features/cases/application/cases_providers.h"
#include "features/cases/domain/legal_case.h"
#include "features/home/presentation/home_qml.h"
#include "features/sessions/application/sessions_controller.h"
#include "features/sessions/application/sessions_providers.h"
#include "features/tasks/application/tasks_controller.h"
#include "features/tasks/application/tasks_providers.h"
#include "features/tasks/domain/task.h"
#include "features/updates/application/update_providers.h"
#include "features/updates/domain/app_release.h"
#include "support/memory_key_store.h"
#include "support/quick_features.h"
#include "support/quick_records.h"
#include "support/quick_setup.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QDir>
#include <QObject>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>
#include <vector>

namespace {

// A fresh database per test, a keyring in memory (never backed up) and an update check that
// answers what the test says.
class HomeHarness : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString screenshotDir READ screenshotDir CONSTANT)
    Q_PROPERTY(QString writeError READ writeError NOTIFY writeErrorChanged)
    Q_PROPERTY(QString currentLocation READ currentLocation)

public:
    HomeHarness(QQmlEngine* engine, bervasto::AppRouter* router, QObject* parent)
        : QObject(parent)
        , engine_(engine)
        , router_(router)
    {
        QDir().mkpath(screenshotDir());
        freshDatabase(QString(), 0);
    }
    bervasto::di::ProviderContainer& container() { return records_.back()->container; }
    QString screenshotDir() const { return QStringLiteral(BERVASTO_SCREENSHOT_DIR); }
    QString writeError() const { return writeError_; }
    QString currentLocation() const { return router_ ? router_->location() : QString(); }

    // A new database; a release with a version announces an update of that build.
    Q_INVOKABLE void freshDatabase(const QString& releaseVersion, int releaseBuild)
    {
        auto records = std::make_unique<bervasto::test::QuickRecords>(QStringLiteral("home-%1").arg(records_.size()));
        records->container.overrideWithValue(bervasto::keyStoreProvider,
            std::shared_ptr<bervasto::KeyStore>(std::make_shared<bervasto::test::MemoryKeyStore>()));
        std::optional<bervasto::AppRelease> release;
        if (!releaseVersion.isEmpty())
            release = bervasto::AppRelease { releaseVersion, releaseBuild, std::nullopt,
                QStringLiteral("https://downloads.example/bervasto.exe") };
        records->container.overrideWithValue(bervasto::updateCheckProvider, release);
        records_.push_back(std::move(records));
        if (engine_)
            bervasto::di::setQmlContainer(*engine_, container());
        if (router_)
            router_->go(QStringLiteral("/"));
    }

    Q_INVOKABLE QString writeCase(const QString& number)
    {
        const auto legal = bervasto::LegalCase::create().copyWith({ .caseNumber = number });
        track(container().read(bervasto::casesControllerProvider)->add(legal));
        return legal.id;
    }
    Q_INVOKABLE void removeCase(const QString& id)
    {
        track(container().read(bervasto::casesControllerProvider)->remove(id));
    }
    Q_INVOKABLE QString writeSession(const QString& caseId, const QDateTime& date, int lead)
    {
        auto session = bervasto::Session::create(caseId, date);
        if (lead != -2)
            session.reminderMinutesBefore = lead;
        track(container().read(bervasto::sessionsControllerProvider)->add(session));
        return session.id;
    }
    Q_INVOKABLE QString writeTask(const QString& title, const QDateTime& due, bool done)
    {
        auto task = bervasto::Task::create(title).copyWith({ .done = done, .dueAt = due });
        track(container().read(bervasto::tasksControllerProvider)->add(task));
        return task.id;
    }
    // The stored task's done flag, read from the database's list; -1 while it is not there.
    Q_INVOKABLE int storedDone(const QString& taskId)
    {
        const auto tasks = container().read(bervasto::allTasksProvider);
        if (tasks.value)
            for (const auto& t : *tasks.value)
                if (t.id == taskId)
                    return t.done ? 1 : 0;
        return -1;
    }

signals:
    void writeErrorChanged();

private:
    void track(QCoro::Task<void> write) { writes_.push_back(awaitWrite(std::move(write))); }
    QCoro::Task<void> awaitWrite(QCoro::Task<void> write)
    {
        try {
            co_await std::move(write);
        } catch (const std::exception& e) {
            writeError_ = QString::fromUtf8(e.what());
            emit writeErrorChanged();
        }
    }

    QPointer<QQmlEngine> engine_;
    QPointer<bervasto::AppRouter> router_;
    QString writeError_;
    std::vector<QCoro::Task<void>> writes_;
    std::vector<std::unique_ptr<bervasto::test::QuickRecords>> records_;
};

} // namespace

class HomeTestSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() { bervasto::test::setUpQuickTestApplication(); }
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        bervasto::di::registerQmlTypes();
        bervasto::setUpUiModule(*engine);
        auto* router = new bervasto::AppRouter(QStringLiteral("/"), engine);
        bervasto::setUpShellModule(*engine, *router);
        auto* harness = new HomeHarness(engine, router, QCoreApplication::instance());
        bervasto::test::setUpQuickFeatures(*engine, harness->container());
        bervasto::setUpHomeFeature(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("harness"), harness);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(home_quick_tests, HomeTestSetup)

#include "home_quick_main.moc"
