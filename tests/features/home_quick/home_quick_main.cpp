#include "core/providers/core_providers.h"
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
#include "support/damaged_database.h"
#include "support/fake_clock.h"
#include "support/memory_key_store.h"
#include "support/quick_engine.h"
#include "support/quick_features.h"
#include "support/quick_setup.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QDir>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

#include <cerrno>
#include <memory>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// A mount namespace of the process's own, made before any thread starts (so every thread is in
// it), where the tests mount small folders of their own; empty when none could be made.
const QString& mountNamespaceProblem()
{
    static const QString problem = [] {
        if (::geteuid() != 0)
            return QStringLiteral("mounting a folder of its own needs root");
        if (::unshare(CLONE_NEWNS) != 0)
            return QStringLiteral("no mount namespace can be made here");
        // Nothing mounted here reaches the machine's own mounts.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return QStringLiteral("the mounts cannot be made private");
        return QString();
    }();
    return problem;
}
[[maybe_unused]] const bool mountNamespaceMade = mountNamespaceProblem().isEmpty();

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
        , router_(router)
        , records_(engine, QStringLiteral("home"))
    {
        QDir().mkpath(screenshotDir());
        freshDatabase(QString(), 0);
    }
    bervasto::di::ProviderContainer& container() { return records_.container(); }
    QString screenshotDir() const { return QStringLiteral(BERVASTO_SCREENSHOT_DIR); }
    QString writeError() const { return writeError_; }
    QString currentLocation() const { return router_ ? router_->location() : QString(); }

    // A new database; a release with a version announces an update of that build.
    Q_INVOKABLE void freshDatabase(const QString& releaseVersion, int releaseBuild)
    {
        std::optional<bervasto::AppRelease> release;
        if (!releaseVersion.isEmpty())
            release = bervasto::AppRelease { releaseVersion, releaseBuild, std::nullopt,
                QStringLiteral("https://downloads.example/bervasto.exe") };
        begin(release, nullptr);
    }

    // A database file of many rows with one page in the middle damaged, or one opened with
    // another key than it was written with.
    Q_INVOKABLE void damagedDatabase() { begin(std::nullopt, openWritten(true, QStringLiteral("k-home"))); }
    Q_INVOKABLE void wrongKeyDatabase() { begin(std::nullopt, openWritten(false, QStringLiteral("another key"))); }

    // The database of the Documents folder cut to half its size: damaged after its first pages.
    Q_INVOKABLE void truncatedDatabase()
    {
        const QString path = files_.filePath(QStringLiteral("written-%1.db").arg(++written_));
        bervasto::test::writeDatabaseWithRows(path, QStringLiteral("k-home"), 1000);
        QFile file(path);
        if (file.open(QIODevice::ReadWrite))
            file.resize(file.size() / 2);
        begin(std::nullopt, bervasto::openAppDatabaseAt(path, QStringLiteral("k-home")));
    }

    // Why no folder of the test's own can be mounted here; empty when one can.
    Q_INVOKABLE QString mountProblem() const { return mountNamespaceProblem(); }
    // A Documents folder of its own (a 2 MiB tmpfs) holding a database of a few clients, opened as
    // the program opens it; "full" fills the folder first, "readOnly" makes it read-only.
    Q_INVOKABLE void documentsFolder(const QString& state)
    {
        unmount();
        folder_ = std::make_unique<QTemporaryDir>();
        const QByteArray path = QFile::encodeName(folder_->path());
        if (::mount("tmpfs", path.constData(), "tmpfs", 0, "size=2m,mode=0700") != 0)
            qFatal("the test's folder cannot be mounted (errno %d)", errno);
        mounted_ = path;
        const QString database = bervasto::databaseFilePath(folder_->path());
        bervasto::test::writeDatabaseWithRows(database, QStringLiteral("k-home"), 3);
        if (state == QStringLiteral("full"))
            fillFolder();
        else if (state == QStringLiteral("readOnly"))
            setReadOnly(true);
        begin(std::nullopt, bervasto::openAppDatabaseAt(database, QStringLiteral("k-home")));
    }
    // Makes room again in the full folder, or makes it writable again.
    Q_INVOKABLE void emptyFiller() { QFile::remove(folder_->filePath(QStringLiteral("filler"))); }
    Q_INVOKABLE void setReadOnly(bool readOnly)
    {
        if (::mount("tmpfs", mounted_.constData(), "tmpfs", MS_REMOUNT | (readOnly ? MS_RDONLY : 0), nullptr) != 0)
            qFatal("the test's folder cannot be remounted (errno %d)", errno);
    }

    // Replaces a table behind the program's back with one of no usable columns and writes a row
    // to it, so the watched queries over it re-run and fail.
    Q_INVOKABLE void breakTable(const QString& table)
    {
        track(records_.current().database->directStatement(
            QStringLiteral("DROP TABLE %1; CREATE TABLE %1(x); INSERT INTO %1 VALUES (1);").arg(table)));
    }
    // Takes the last failed write's error, leaving none.
    Q_INVOKABLE QString takeWriteError() { return std::exchange(writeError_, QString()); }

    // The injected clock, which starts at the wall clock's time and moves only here.
    Q_INVOKABLE void setNow(const QDateTime& now) { clock_->set(now); }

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
    void begin(std::optional<bervasto::AppRelease> release, std::shared_ptr<bervasto::AppDatabase> database)
    {
        clock_ = std::make_shared<bervasto::test::FakeClock>(QDateTime::currentMSecsSinceEpoch());
        records_.next([&release, &database, clock = clock_](bervasto::test::QuickRecords& records) {
            records.container.overrideWithValue(bervasto::keyStoreProvider,
                std::shared_ptr<bervasto::KeyStore>(std::make_shared<bervasto::test::MemoryKeyStore>()));
            records.container.overrideWithValue(bervasto::updateCheckProvider, release);
            records.container.overrideWithValue(bervasto::clockProvider, std::shared_ptr<const bervasto::Clock>(clock));
            if (database) {
                records.database = database;
                records.container.overrideWithValue(bervasto::appDatabaseProvider, database);
            }
        });
        if (router_)
            router_->go(QStringLiteral("/"));
    }
    std::shared_ptr<bervasto::AppDatabase> openWritten(bool damaged, const QString& key)
    {
        const QString path = files_.filePath(QStringLiteral("written-%1.db").arg(++written_));
        bervasto::test::writeDatabaseWithRows(path, QStringLiteral("k-home"), 1000);
        if (damaged)
            bervasto::test::damageMiddlePage(path);
        return bervasto::openAppDatabaseAt(path, key);
    }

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

    void fillFolder()
    {
        QFile filler(folder_->filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly))
            qFatal("no filler file");
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) { }
    }

public:
    ~HomeHarness() override { unmount(); }

private:
    void unmount()
    {
        if (!mounted_.isEmpty())
            ::umount2(mounted_.constData(), MNT_DETACH);
        mounted_.clear();
    }

    std::shared_ptr<bervasto::test::FakeClock> clock_;
    std::unique_ptr<QTemporaryDir> folder_;
    QByteArray mounted_;
    QTemporaryDir files_;
    int written_ = 0;
    QPointer<bervasto::AppRouter> router_;
    QString writeError_;
    std::vector<QCoro::Task<void>> writes_;
    bervasto::test::QuickRecordsSeries records_;
};

} // namespace

class HomeTestSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() { bervasto::test::setUpQuickTestApplication(); }
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        auto& router = bervasto::test::setUpShellEngine(*engine);
        auto& harness = bervasto::test::makeHarness<HomeHarness>(*engine, &router);
        bervasto::test::setUpQuickFeatures(*engine, harness.container());
    }
    void cleanupTestCase() { bervasto::test::endHarnesses<HomeHarness>(); }
};

QUICK_TEST_MAIN_WITH_SETUP(home_quick_tests, HomeTestSetup)

#include "home_quick_main.moc"
