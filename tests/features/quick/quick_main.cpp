#include "features/cases/application/cases_controller.h"
#include "features/cases/application/cases_providers.h"
#include "features/clients/application/clients_controller.h"
#include "features/clients/application/clients_providers.h"
#include "features/expenses/application/expenses_controller.h"
#include "features/expenses/application/expenses_providers.h"
#include "features/expenses/domain/expense.h"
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
#include "support/typing.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantMap>
#include <QtQuickTest>

#include <algorithm>
#include <vector>

namespace {

// What one test file's engine runs on, and where its screenshots go. freshDatabase() gives the
// elements made after it an empty database of their own, so each test sets up what it needs.
class RecordsHarness : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString screenshotDir READ screenshotDir CONSTANT)
    // The last settle() whose database round trips have all come back.
    Q_PROPERTY(int settled READ settled NOTIFY settledChanged)
    // The rows of the last readRows() once it has come back, each column by its name (NULL as
    // null), in the order of their rowids; null while a read runs.
    Q_PROPERTY(QVariant rows READ rows NOTIFY rowsChanged)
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

    int settled() const { return settled_; }
    // Starts settleDatabase() on the current database; gives the number settled reaches when done.
    Q_INVOKABLE int settle()
    {
        const int number = ++settles_;
        settling_.push_back(runSettle(number));
        return number;
    }

    Q_INVOKABLE void freshDatabase() { records_.next(); }

    QVariant rows() const { return rows_; }
    // Reads every row of `table` (one of the twelve, by its SQL name) as stored, soft-deleted ones
    // too, into `rows`.
    Q_INVOKABLE void readRows(const QString& table)
    {
        static const QStringList known { QStringLiteral("clients"), QStringLiteral("cases"), QStringLiteral("sessions"),
            QStringLiteral("tasks"), QStringLiteral("expenses"), QStringLiteral("process_servers"),
            QStringLiteral("documents"), QStringLiteral("payments"), QStringLiteral("powers_of_attorney"),
            QStringLiteral("police_reports"), QStringLiteral("company_documents"),
            QStringLiteral("company_doc_attachments") };
        if (!known.contains(table))
            qFatal("no table is named %s", qPrintable(table));
        rows_ = QVariant::fromValue(nullptr);
        emit rowsChanged();
        settling_.push_back(runRead(QStringLiteral("SELECT * FROM %1 ORDER BY rowid;").arg(table)));
    }

    // The popup showing in `item`'s window (opened or opening) whose QML type is named `typeName`
    // (a DatePickerDialog a sheet holds without a name), found through the overlay that holds the
    // popups' items; null when none shows.
    Q_INVOKABLE QObject* openPopup(QQuickItem* item, const QString& typeName) const
    {
        if (!item || !item->window())
            return nullptr;
        std::vector<QQuickItem*> pending { item->window()->contentItem() };
        while (!pending.empty()) {
            QQuickItem* next = pending.back();
            pending.pop_back();
            if (QString::fromLatin1(next->metaObject()->className()) == u"QQuickOverlay") {
                for (QQuickItem* popupItem : next->childItems()) {
                    QObject* popup = popupItem->parent();
                    if (popup && popup->property("visible").toBool() && isOfType(*popup, typeName))
                        return popup;
                }
                continue;
            }
            const QList<QQuickItem*> children = next->childItems();
            pending.insert(pending.end(), children.begin(), children.end());
        }
        return nullptr;
    }

    // Types `text` into the window with the focus, a key per character (Arabic too).
    Q_INVOKABLE void type(const QString& text) const { bervasto::test::typeIntoFocusWindow(text); }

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

    // Stores a new expense of the case through the expenses' controller, with its description
    // (none when empty). Gives its id.
    Q_INVOKABLE QString writeExpense(const QString& caseId, double amount, const QString& description)
    {
        auto expense = bervasto::Expense::create(caseId, amount);
        if (!description.isEmpty())
            expense.description = description;
        writes_.push_back(awaitWrite(container().read(bervasto::expensesControllerProvider)->add(expense)));
        return expense.id;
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
    void rowsChanged();
    void settledChanged();
    void writeErrorChanged();

private:
    // Whether `object` is of the QML type `typeName` or one derived from it.
    static bool isOfType(const QObject& object, const QString& typeName)
    {
        for (const QMetaObject* meta = object.metaObject(); meta; meta = meta->superClass()) {
            const QString name = QString::fromLatin1(meta->className());
            if (name == typeName || name.startsWith(typeName + QStringLiteral("_QML")))
                return true;
        }
        return false;
    }

    QCoro::Task<void> runRead(QString sql)
    {
        const QList<bervasto::SqlRow> found = co_await records_.current().database->directSelect(sql);
        QVariantList out;
        for (const bervasto::SqlRow& row : found) {
            QVariantMap map;
            for (auto it = row.begin(); it != row.end(); ++it) {
                const QVariant value = it.value().toVariant();
                map.insert(it.key(), value.isValid() ? value : QVariant::fromValue(nullptr));
            }
            out.append(map);
        }
        rows_ = out;
        emit rowsChanged();
    }

    QCoro::Task<void> runSettle(int number)
    {
        co_await bervasto::test::settleDatabase(records_.current().database);
        settled_ = std::max(settled_, number);
        emit settledChanged();
    }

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
    int settles_ = 0;
    int settled_ = 0;
    QVariant rows_;
    std::vector<QCoro::Task<void>> settling_;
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
