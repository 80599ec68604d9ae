#include "features/cases/application/cases_controller.h"
#include "features/cases/application/cases_providers.h"
#include "features/clients/application/clients_controller.h"
#include "features/clients/application/clients_providers.h"
#include "features/payments/application/payments_providers.h"
#include "features/payments/domain/payment.h"
#include "features/sessions/application/sessions_controller.h"
#include "features/sessions/application/sessions_providers.h"
#include "features/tasks/application/tasks_controller.h"
#include "features/tasks/application/tasks_providers.h"
#include "support/quick_engine.h"
#include "support/quick_features.h"
#include "support/quick_setup.h"
#include "support/stored_row.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

#include <vector>

namespace {

// What one test file's engine runs on, and where its screenshots go. freshDatabase() gives the
// elements made after it an empty database of their own, so each test sets up what it needs.
class RecordsHarness : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString screenshotDir READ screenshotDir CONSTANT)
    // The failure of the last write through a controller that failed; empty while none did.
    Q_PROPERTY(QString writeError READ writeError NOTIFY writeErrorChanged)

public:
    RecordsHarness(QQmlEngine* engine, QObject* parent)
        : QObject(parent)
        , records_(engine, QStringLiteral("records"))
    {
        QDir().mkpath(screenshotDir());
        freshDatabase();
    }
    bervasto::di::ProviderContainer& container() { return records_.container(); }
    QString screenshotDir() const { return QStringLiteral(BERVASTO_SCREENSHOT_DIR); }
    QString writeError() const { return writeError_; }

    Q_INVOKABLE void freshDatabase() { records_.next(); }

    // Replaces a table behind the program's back with one of no usable columns and writes a row
    // to it, so the watched queries over it re-run and fail.
    Q_INVOKABLE void breakTable(const QString& table)
    {
        drops_.push_back(records_.current().database->directStatement(
            QStringLiteral("DROP TABLE %1; CREATE TABLE %1(x); INSERT INTO %1 VALUES (1);").arg(table)));
    }

    // Stores a session through the sessions' controller: a new one for an empty id, else the
    // given one rewritten. Gives the id.
    Q_INVOKABLE QString writeSession(
        const QString& id, const QString& caseId, const QDateTime& date, const QString& purpose)
    {
        auto session = bervasto::Session::create(caseId, date);
        if (!id.isEmpty())
            session.id = id;
        session.purpose = purpose;
        writes_.push_back(awaitWrite(container().read(bervasto::sessionsControllerProvider)->add(session)));
        return session.id;
    }

    // The same for a task through the tasks' controller.
    Q_INVOKABLE QString writeTask(const QString& id, const QString& title)
    {
        auto task = bervasto::Task::create(title);
        if (!id.isEmpty())
            task.id = id;
        writes_.push_back(awaitWrite(container().read(bervasto::tasksControllerProvider)->add(task)));
        return task.id;
    }

    // A case with a number and a subject, and a client with a phone, through their controllers.
    Q_INVOKABLE QString writeCase(const QString& caseNumber, const QString& subject)
    {
        auto legalCase = bervasto::LegalCase::create();
        if (!caseNumber.isEmpty())
            legalCase.caseNumber = caseNumber;
        legalCase.subject = subject;
        writes_.push_back(awaitWrite(container().read(bervasto::casesControllerProvider)->add(legalCase)));
        return legalCase.id;
    }
    Q_INVOKABLE QString writeClient(const QString& name, const QString& phone)
    {
        auto client = bervasto::Client::create(name);
        if (!phone.isEmpty())
            client.phone = phone;
        writes_.push_back(awaitWrite(container().read(bervasto::clientsControllerProvider)->add(client)));
        return client.id;
    }
    // A starred case (numbered `text`), client (named `text`) or task (titled `text`).
    Q_INVOKABLE QString writeStarred(const QString& kind, const QString& text)
    {
        using namespace bervasto;
        if (kind == u"cases") {
            auto c = LegalCase::create();
            c.caseNumber = text;
            c.isStarred = true;
            writes_.push_back(awaitWrite(container().read(casesControllerProvider)->add(c)));
            return c.id;
        }
        if (kind == u"clients") {
            auto c = Client::create(text);
            c.isStarred = true;
            writes_.push_back(awaitWrite(container().read(clientsControllerProvider)->add(c)));
            return c.id;
        }
        auto t = Task::create(text);
        t.isStarred = true;
        writes_.push_back(awaitWrite(container().read(tasksControllerProvider)->add(t)));
        return t.id;
    }
    Q_INVOKABLE void deleteTask(const QString& id)
    {
        writes_.push_back(awaitWrite(container().read(bervasto::tasksControllerProvider)->remove(id)));
    }

    // A case's payments as their list has them: the stored dates (null for none) and amounts.
    Q_INVOKABLE QVariantList paymentDates(const QString& caseId)
    {
        QVariantList out;
        for (const auto& payment : container().read(bervasto::paymentsByCaseProvider(caseId)).valueOr({}))
            out.append(payment.date ? QVariant(*payment.date) : QVariant::fromValue(nullptr));
        return out;
    }
    Q_INVOKABLE QVariantList paymentAmounts(const QString& caseId)
    {
        QVariantList out;
        for (const auto& payment : container().read(bervasto::paymentsByCaseProvider(caseId)).valueOr({}))
            out.append(payment.amount);
        return out;
    }

    // The row of `table` with that id as stored, by column name; empty when there is none.
    Q_INVOKABLE QVariantMap storedRow(const QString& table, const QString& id)
    {
        return bervasto::test::storedRow(records_.current().database, table, id);
    }

    // A file of `size` bytes under the harness's own folder; its path.
    Q_INVOKABLE QString writeFile(const QString& name, qint64 size)
    {
        QString path = files_.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(size, 'x')) != size)
            return {};
        return path;
    }

signals:
    void writeErrorChanged();

private:
    QCoro::Task<void> awaitWrite(QCoro::Task<void> write)
    {
        try {
            co_await std::move(write);
        } catch (const std::exception& e) {
            writeError_ = QString::fromUtf8(e.what());
            emit writeErrorChanged();
        } catch (...) {
            writeError_ = QStringLiteral("unknown failure");
            emit writeErrorChanged();
        }
    }

    QTemporaryDir files_;
    QString writeError_;
    std::vector<QCoro::Task<void>> drops_;
    std::vector<QCoro::Task<void>> writes_;
    bervasto::test::QuickRecordsSeries records_;
};

} // namespace

class RecordsTestSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() { bervasto::test::setUpQuickTestApplication(); }
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        bervasto::test::setUpShellEngine(*engine);
        auto& harness = bervasto::test::makeHarness<RecordsHarness>(*engine);
        // The shell's home tab and the devices screen need more than these records.
        bervasto::test::setUpQuickFeatures(*engine, harness.container(), { "home", "sync" });
    }
    void cleanupTestCase() { bervasto::test::endHarnesses<RecordsHarness>(); }
};

QUICK_TEST_MAIN_WITH_SETUP(records_quick_tests, RecordsTestSetup)

#include "quick_main.moc"
