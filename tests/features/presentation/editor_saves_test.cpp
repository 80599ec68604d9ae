// What every editor stores: a new record saved again stays one record, and picked days in Cairo,
// where the last Friday of April starts at 01:00, stay their day; an edit that leaves a date as it
// was keeps the stored moment, time of day included.

#include "features/cases/presentation/case_editor.h"
#include "features/clients/presentation/client_editor.h"
#include "features/companies/application/company_docs_providers.h"
#include "features/companies/data/company_docs_repository.h"
#include "features/companies/presentation/companies_qml.h"
#include "features/expenses/presentation/expense_editor.h"
#include "features/payments/data/payments_repository.h"
#include "features/payments/presentation/payment_editor.h"
#include "features/police_reports/data/police_reports_repository.h"
#include "features/police_reports/presentation/police_report_editor.h"
#include "features/powers_of_attorney/application/powers_of_attorney_providers.h"
#include "features/powers_of_attorney/data/powers_of_attorney_repository.h"
#include "features/powers_of_attorney/presentation/poas_qml.h"
#include "features/process_servers/data/process_servers_repository.h"
#include "features/process_servers/presentation/process_server_editor.h"
#include "features/sessions/data/sessions_repository.h"
#include "features/sessions/presentation/session_editor.h"
#include "features/tasks/data/tasks_repository.h"
#include "features/tasks/presentation/task_editor.h"

#include "feature_test_support.h"
#include "time_zone.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <functional>

namespace bervasto {
namespace {

// The days Cairo's clocks go from 00:00 to 01:00.
const QList<QDate> kDaysWithoutMidnight { QDate(2024, 4, 26), QDate(2025, 4, 25), QDate(2026, 4, 24) };

// Fixture for editor saves over a real database. The using declarations make these base members
// public so the free helpers rowsOf and nameOf, and the lambdas holding a fixture reference, can
// reach them.
class EditorSavesTest : public test::ProviderTest {
public:
    // For the tables of cases below.
    using FeatureTest::database;
    using FeatureTest::make;
    using FeatureTest::rowCount;
    using FeatureTest::rowOf;

protected:
    // The id `saved` gives, or "" when the save failed or did not end.
    QString saveAndWait(RecordEditor& editor)
    {
        // Both spies are attached before save(), so a signal sent during save() itself is counted
        // too.
        QSignalSpy saved(&editor, &EditorState::saved);
        QSignalSpy failed(&editor, &EditorState::saveFailed);
        editor.save();
        // The result is empty both when saveFailed came and when neither signal arrived in time.
        if (!test::spinUntil([&] { return saved.count() + failed.count() > 0; }) || saved.isEmpty())
            return {};
        // at(1) is the saved signal's second argument, the record's id as a string.
        return saved.first().at(1).toString();
    }
    // For a sheet's editor (a power of attorney, a company paper): whether `done` came.
    template <typename Sheet>
    requires std::derived_from<Sheet, SheetEditor>
    bool saveAndWait(Sheet& editor)
    {
        // The requires clause picks this overload for sheet editors. It returns true only if done
        // arrived, and false on failed or on timeout.
        QSignalSpy done(&editor, &SheetEditor::done);
        QSignalSpy failed(&editor, &SheetEditor::failed);
        editor.save();
        return test::spinUntil([&] { return done.count() + failed.count() > 0; }) && !done.isEmpty();
    }
    // Makes the first insert into the table fail after the row is written, as a save whose
    // completion fails while its write has reached the disk: SQLite's RAISE(FAIL) ends the
    // statement with an error and keeps the row it inserted.
    void failTheFirstInsert(const QString& table) const
    {
        // Trigger names are shared across the whole database, so the previous trigger is dropped
        // before one is made for a new table.
        direct(QStringLiteral("DROP TRIGGER IF EXISTS first_insert_fails"));
        // The WHEN clause makes the trigger raise only when the table holds exactly one row after
        // the insert, which is right after its first row is written.
        direct(QStringLiteral("CREATE TRIGGER first_insert_fails AFTER INSERT ON \"%1\" "
                              "WHEN (SELECT count(*) FROM \"%1\") = 1 "
                              "BEGIN SELECT RAISE(FAIL, 'the write failed after it reached the disk'); END")
                   .arg(table));
    }
    // Waits until the editor has loaded the record, using EXPECT rather than ASSERT because this
    // function returns a value.
    template <typename Editor> std::unique_ptr<Editor> opened(const QString& id)
    {
        auto editor = std::make_unique<Editor>(*container);
        editor->open(id);
        EXPECT_TRUE(test::spinUntil([&] { return editor->loaded(); }));
        return editor;
    }
};

// One editor of a record type: how to fill a new one and how many rows its table holds.
struct NewRecordRow {
    const char* name;
    // Builds the editor with a new record open and its required fields filled.
    std::function<std::unique_ptr<RecordEditor>(di::ProviderContainer&)> make;
    std::function<qsizetype(const EditorSavesTest&)> rows;
    // Gives the table's SQL name, which failTheFirstInsert needs for its trigger.
    std::function<QString(const EditorSavesTest&)> table;
};

// The returned factory takes fill by value, opens the editor on an empty id as a new record, and
// only then applies fill.
template <typename Editor>
std::function<std::unique_ptr<RecordEditor>(di::ProviderContainer&)> filled(std::function<void(Editor&)> fill)
{
    return [fill](di::ProviderContainer& container) -> std::unique_ptr<RecordEditor> {
        auto editor = std::make_unique<Editor>(container);
        editor->open(QString());
        fill(*editor);
        return editor;
    };
}

// table is a pointer to an AppDatabase member function returning the table; it is called on the
// fixture's database.
template <typename Table>
std::function<qsizetype(const EditorSavesTest&)> rowsOf(const Table& (AppDatabase::*table)() const)
{
    return [table](const EditorSavesTest& t) { return t.rowCount((*t.database.*table)()); };
}

// Same as rowsOf, but returns the table's SQL name.
template <typename Table>
std::function<QString(const EditorSavesTest&)> nameOf(const Table& (AppDatabase::*table)() const)
{
    return [table](const EditorSavesTest& t) { return (*t.database.*table)().actualTableName(); };
}

TEST_F(EditorSavesTest, ANewRecordSavedAgainIsStillOneRecord)
{
    // Sessions, expenses and payments point at this id; no case row with it is inserted here.
    const QString caseId = QStringLiteral("case-1");
    const std::vector<NewRecordRow> rows {
        { "client",
            filled<ClientEditor>([](ClientEditor& e) { e.setField(&ClientForm::name, QStringLiteral("نادر")); }),
            rowsOf(&AppDatabase::clients), nameOf(&AppDatabase::clients) },
        { "case", filled<CaseEditor>([](CaseEditor& e) { e.setField(&CaseForm::caseNumber, QStringLiteral("45")); }),
            rowsOf(&AppDatabase::cases), nameOf(&AppDatabase::cases) },
        { "session", filled<SessionEditor>([&](SessionEditor& e) { e.setCaseId(caseId); }),
            rowsOf(&AppDatabase::sessions), nameOf(&AppDatabase::sessions) },
        { "task", filled<TaskEditor>([](TaskEditor& e) { e.setField(&TaskForm::title, QStringLiteral("مذكرة")); }),
            rowsOf(&AppDatabase::tasks), nameOf(&AppDatabase::tasks) },
        { "expense", filled<ExpenseEditor>([&](ExpenseEditor& e) {
             e.setCaseId(caseId);
             e.setField(&ExpenseForm::amount, QStringLiteral("50"));
         }),
            rowsOf(&AppDatabase::expenses), nameOf(&AppDatabase::expenses) },
        { "payment", filled<PaymentEditor>([&](PaymentEditor& e) {
             e.setCaseId(caseId);
             e.setField(&PaymentForm::amount, QStringLiteral("400"));
         }),
            rowsOf(&AppDatabase::payments), nameOf(&AppDatabase::payments) },
        { "police report", filled<PoliceReportEditor>([](PoliceReportEditor& e) {
             e.setField(&PoliceReportForm::name, QStringLiteral("محضر"));
         }),
            rowsOf(&AppDatabase::policeReports), nameOf(&AppDatabase::policeReports) },
        { "process server", filled<ProcessServerEditor>([](ProcessServerEditor& e) {
             e.setField(&ProcessServerForm::name, QStringLiteral("إعلان"));
         }),
            rowsOf(&AppDatabase::processServers), nameOf(&AppDatabase::processServers) },
    };
    // Every record type gets its own trigger on its own table and a new editor. The first save
    // fails after writing its row; the next two must update that row rather than insert another.
    for (const NewRecordRow& row : rows) {
        SCOPED_TRACE(row.name);
        failTheFirstInsert(row.table(*this));
        const auto editor = row.make(*container);
        // Opening a new record is expected to leave the editor loaded at once, without spinning.
        ASSERT_TRUE(editor->loaded());
        // A save reported failed that still reached the disk; the user saves again.
        ASSERT_TRUE(saveAndWait(*editor).isEmpty()) << "the first save did not fail";
        // Exactly one row here shows the failed save's write did reach the table.
        ASSERT_EQ(row.rows(*this), 1) << "the failed save left no row";
        // The second save must succeed and still leave one row, so the editor must reuse the id of
        // the row already written.
        const QString second = saveAndWait(*editor);
        ASSERT_FALSE(second.isEmpty());
        EXPECT_EQ(row.rows(*this), 1);
        // A third save must report the same id as the second, and the row count must still be one.
        const QString third = saveAndWait(*editor);
        EXPECT_EQ(third, second);
        EXPECT_EQ(row.rows(*this), 1);
    }
}

TEST_F(EditorSavesTest, ANewPowerOfAttorneySavedAgainIsStillOne)
{
    const QString clientId = QStringLiteral("client-1");
    // The client's powers-of-attorney list is settled before the editor opens.
    settled(poasByClientProvider(clientId));
    PoaEditor editor(*container);
    // An empty second argument opens a new power of attorney for this client.
    editor.open(clientId, QString());
    editor.setField(&PoaForm::number, QStringLiteral("١٢٣"));
    // The trigger is added after the field is filled and before the first save, so only that
    // save's insert raises.
    failTheFirstInsert(database->powersOfAttorney().actualTableName());
    ASSERT_FALSE(saveAndWait(editor)) << "the first save did not fail";
    ASSERT_EQ(rowCount(database->powersOfAttorney()), 1) << "the failed save left no row";
    ASSERT_TRUE(saveAndWait(editor));
    EXPECT_EQ(rowCount(database->powersOfAttorney()), 1);
}

// One date of one editor: a stored record with that date, the editor over it, the day picked
// through the editor's own call, another field changed, and the stored value read back.
struct DateFieldRow {
    const char* name;
    // Writes a new record whose date under test is the given moment, through its repository, and
    // returns its id.
    std::function<QString(EditorSavesTest&, const QDateTime&)> store;
    std::function<std::unique_ptr<RecordEditor>(di::ProviderContainer&, const QString&)> open;
    // Picks a day through the editor's own setter for this date.
    std::function<void(RecordEditor&, QDate)> pick;
    // Changes a field unrelated to the date under test.
    std::function<void(RecordEditor&)> touch;
    // Reads the stored date back from the table, or nullopt when it is empty.
    std::function<std::optional<QDateTime>(EditorSavesTest&, const QString&)> read;
};

// Opens without waiting; resaved spins until the editor has loaded.
template <typename Editor>
std::function<std::unique_ptr<RecordEditor>(di::ProviderContainer&, const QString&)> editorOf()
{
    return [](di::ProviderContainer& container, const QString& id) -> std::unique_ptr<RecordEditor> {
        auto editor = std::make_unique<Editor>(container);
        editor->open(id);
        return editor;
    };
}

// A picked day as the QML picker gives it: the first moment of the local day.
QDateTime pickerValue(QDate day)
{
    // On a day without midnight in Cairo, startOfDay gives the first moment that exists: 01:00.
    return day.startOfDay();
}

// Six dates: the payment and the session's next date are picked through year, month and day, and
// the other four through a QDateTime from pickerValue.
std::vector<DateFieldRow> dateFields()
{
    const QString caseId = QStringLiteral("case-1");
    return {
        { "payment date",
            [caseId](EditorSavesTest& t, const QDateTime& at) {
                auto p = Payment::create(caseId, 100);
                p.date = at;
                test::await(t.make<PaymentsRepository>()->upsert(p));
                return p.id;
            },
            editorOf<PaymentEditor>(),
            [](RecordEditor& e, QDate d) { static_cast<PaymentEditor&>(e).setDay(d.year(), d.month(), d.day()); },
            [](RecordEditor& e) {
                static_cast<PaymentEditor&>(e).setField(&PaymentForm::amount, QStringLiteral("250"));
            },
            [](EditorSavesTest& t, const QString& id) { return t.rowOf(t.database->payments(), id)->date; } },
        { "session's next date",
            [caseId](EditorSavesTest& t, const QDateTime& at) {
                // A session needs its own date, so it gets a fixed 2025-01-05 09:30, apart from
                // the next date under test.
                auto s = Session::create(caseId, test::localTime(2025, 1, 5, 9, 30));
                s.nextDate = at;
                test::await(t.make<SessionsRepository>()->upsert(s));
                return s.id;
            },
            editorOf<SessionEditor>(),
            [](RecordEditor& e, QDate d) { static_cast<SessionEditor&>(e).setNextDay(d.year(), d.month(), d.day()); },
            [](RecordEditor& e) {
                static_cast<SessionEditor&>(e).setField(&SessionForm::notes, QStringLiteral("حضر"));
            },
            [](EditorSavesTest& t, const QString& id) { return t.rowOf(t.database->sessions(), id)->nextDate; } },
        { "task due",
            [](EditorSavesTest& t, const QDateTime& at) {
                auto task = Task::create(QStringLiteral("مذكرة"));
                task.dueAt = at;
                test::await(t.make<TasksRepository>()->upsert(task));
                return task.id;
            },
            editorOf<TaskEditor>(),
            [](RecordEditor& e, QDate d) { static_cast<TaskEditor&>(e).setDue(pickerValue(d)); },
            [](RecordEditor& e) { static_cast<TaskEditor&>(e).setField(&TaskForm::notes, QStringLiteral("عاجل")); },
            [](EditorSavesTest& t, const QString& id) { return t.rowOf(t.database->tasks(), id)->dueAt; } },
        { "police report date",
            [](EditorSavesTest& t, const QDateTime& at) {
                auto r = PoliceReport::create(QStringLiteral("محضر"));
                r.reportDate = at;
                test::await(t.make<PoliceReportsRepository>()->upsert(r));
                return r.id;
            },
            editorOf<PoliceReportEditor>(),
            [](RecordEditor& e, QDate d) { static_cast<PoliceReportEditor&>(e).setReportDate(pickerValue(d)); },
            [](RecordEditor& e) {
                static_cast<PoliceReportEditor&>(e).setField(&PoliceReportForm::notes, QStringLiteral("قُدِّم"));
            },
            [](EditorSavesTest& t, const QString& id) {
                return t.rowOf(t.database->policeReports(), id)->reportDate;
            } },
        { "police report filing date",
            [](EditorSavesTest& t, const QDateTime& at) {
                auto r = PoliceReport::create(QStringLiteral("محضر"));
                r.filingDate = at;
                test::await(t.make<PoliceReportsRepository>()->upsert(r));
                return r.id;
            },
            editorOf<PoliceReportEditor>(),
            [](RecordEditor& e, QDate d) { static_cast<PoliceReportEditor&>(e).setFilingDate(pickerValue(d)); },
            [](RecordEditor& e) {
                static_cast<PoliceReportEditor&>(e).setField(&PoliceReportForm::year, QStringLiteral("2024"));
            },
            [](EditorSavesTest& t, const QString& id) {
                return t.rowOf(t.database->policeReports(), id)->filingDate;
            } },
        { "process server delivery date",
            [](EditorSavesTest& t, const QDateTime& at) {
                auto s = ProcessServer::create(QStringLiteral("إعلان"));
                s.deliveryDate = at;
                test::await(t.make<ProcessServersRepository>()->upsert(s));
                return s.id;
            },
            editorOf<ProcessServerEditor>(),
            [](RecordEditor& e, QDate d) { static_cast<ProcessServerEditor&>(e).setDeliveryDate(pickerValue(d)); },
            [](RecordEditor& e) {
                static_cast<ProcessServerEditor&>(e).setField(&ProcessServerForm::area, QStringLiteral("الدقي"));
            },
            [](EditorSavesTest& t, const QString& id) {
                return t.rowOf(t.database->processServers(), id)->deliveryDate;
            } },
    };
}

class EditorDatesTest : public EditorSavesTest {
protected:
    // zone_ is set up together with the fixture, before SetUp runs the check below.
    test::ScopedTimeZone zone_ { "Africa/Cairo" };

    void SetUp() override
    {
        // The check below runs after the base SetUp, because it relies on the zone already being
        // set for the fixture.
        EditorSavesTest::SetUp();
        // The zone must be in force, or nothing here tests a day without a midnight.
        ASSERT_FALSE(QDateTime(QDate(2024, 4, 26), QTime(0, 0), Qt::LocalTime).isValid())
            << "Africa/Cairo is not the local zone (tzdata missing?)";
    }

    // Opens the record, applies `edit`, saves; the stored value of the row's date.
    std::optional<QDateTime> resaved(
        const DateFieldRow& row, const QString& id, const std::function<void(RecordEditor&)>& edit)
    {
        // Each call opens a new editor on the stored record, so the edit starts from what the
        // previous save left.
        const auto editor = row.open(*container, id);
        EXPECT_TRUE(test::spinUntil([&] { return editor->loaded(); }));
        edit(*editor);
        EXPECT_EQ(saveAndWait(*editor), id);
        return row.read(*this, id);
    }
};

TEST_F(EditorDatesTest, AnEditThatLeavesTheDayKeepsTheStoredMoment)
{
    // From a peer: a time of day the pickers never make.
    const QDateTime stored = test::localTime(2025, 3, 10, 15, 45).addSecs(30);
    const QDate otherDay(2025, 3, 12);
    for (const DateFieldRow& row : dateFields()) {
        SCOPED_TRACE(row.name);
        // One record per date takes the four resaves in a row, each starting from what the one
        // before it stored.
        const QString id = row.store(*this, stored);
        // The stored 15:45:30 has seconds that a picked day never has; this touch, the same day
        // picked again, and another day then the stored day must all keep it.
        EXPECT_EQ(resaved(row, id, row.touch), stored) << "another field changed";
        EXPECT_EQ(resaved(row, id, [&](RecordEditor& e) { row.pick(e, stored.date()); }), stored)
            << "the same day picked again";
        EXPECT_EQ(resaved(row, id,
                      [&](RecordEditor& e) {
                          row.pick(e, otherDay);
                          row.pick(e, stored.date());
                      }),
            stored)
            << "another day, then the stored one again";
        // Only a different day replaces the moment; 2025-03-12 has a midnight, so its start of day
        // is 00:00.
        EXPECT_EQ(resaved(row, id, [&](RecordEditor& e) { row.pick(e, otherDay); }), otherDay.startOfDay());
    }
}

TEST_F(EditorDatesTest, ADayWithoutMidnightIsStoredAsThatDayAndKeptOnResave)
{
    for (const DateFieldRow& row : dateFields()) {
        for (const QDate day : kDaysWithoutMidnight) {
            SCOPED_TRACE(std::string(row.name) + " " + day.toString(Qt::ISODate).toStdString());
            // Each date and day gets a new record stored at 2023-01-01 10:00, so the picked day is
            // always a real change.
            const QString id = row.store(*this, test::localTime(2023, 1, 1, 10, 0));
            const auto picked = resaved(row, id, [&](RecordEditor& e) { row.pick(e, day); });
            ASSERT_TRUE(picked.has_value()) << "the date was dropped";
            // In Cairo these days go from 00:00 straight to 01:00, so the picked day must be
            // stored as 01:00 on that same day, not as a moment on the day before.
            EXPECT_EQ(picked->toLocalTime().date(), day);
            EXPECT_EQ(picked->toLocalTime().time(), QTime(1, 0));
            // Resaving after an unrelated change must return the same optional, still 01:00 on
            // that day.
            EXPECT_EQ(resaved(row, id, row.touch), picked);
        }
    }
}

TEST_F(EditorDatesTest, ANewPaymentOnADayWithoutMidnightKeepsThatDay)
{
    // Each day gets its own editor holding a new payment, so every save must create a record.
    for (const QDate day : kDaysWithoutMidnight) {
        SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
        PaymentEditor editor(*container);
        editor.setCaseId(QStringLiteral("case-1"));
        editor.open(QString());
        editor.setField(&PaymentForm::amount, QStringLiteral("100"));
        // The day is picked after the amount and before the save; the stored moment must equal
        // startOfDay, 01:00 here.
        editor.setDay(day.year(), day.month(), day.day());
        const QString id = saveAndWait(editor);
        ASSERT_FALSE(id.isEmpty());
        const auto row = rowOf(database->payments(), id);
        ASSERT_TRUE(row && row->date);
        EXPECT_EQ(*row->date, day.startOfDay());
    }
}

TEST_F(EditorDatesTest, ASessionKeepsItsStoredSecondsAndATimeTheClockSkippedLandsPastTheChange)
{
    // 09:30:20 has seconds the editor's hour and minute setters cannot make, so keeping them shows
    // an unrelated edit left the date as it was.
    const QDateTime stored = test::localTime(2025, 3, 10, 9, 30).addSecs(20);
    auto session = Session::create(QStringLiteral("case-1"), stored);
    test::await(make<SessionsRepository>()->upsert(session));
    {
        const auto editor = opened<SessionEditor>(session.id);
        editor->setField(&SessionForm::purpose, QStringLiteral("مرافعة"));
        ASSERT_EQ(saveAndWait(*editor), session.id);
        EXPECT_EQ(rowOf(database->sessions(), session.id)->date, stored);
    }
    for (const QDate day : kDaysWithoutMidnight) {
        SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
        const auto editor = opened<SessionEditor>(session.id);
        editor->setDay(day.year(), day.month(), day.day());
        // 00:30 does not exist on these days, since the clock goes from 00:00 to 01:00. It is
        // expected to land 30 minutes past the change: 01:30.
        editor->setTime(0, 30);
        ASSERT_EQ(saveAndWait(*editor), session.id);
        const QDateTime date = rowOf(database->sessions(), session.id)->date;
        EXPECT_EQ(date.toLocalTime().date(), day);
        EXPECT_EQ(date.toLocalTime().time(), QTime(1, 30));
    }
}

TEST_F(EditorDatesTest, PowersOfAttorneyAndCompanyPapersKeepTheirStoredMomentAndTheirDay)
{
    const QString clientId = QStringLiteral("client-1");
    // 15:45 is not a start of day, so keeping it shows the same day picked again left the stored
    // moment alone.
    const QDateTime stored = test::localTime(2025, 3, 10, 15, 45);

    auto poa = PowerOfAttorney::create(clientId);
    poa.date = stored;
    test::await(make<PowersOfAttorneyRepository>()->upsert(poa));
    ASSERT_EQ(settled(poasByClientProvider(clientId)).size(), 1);
    // Reads the stored date anew on every call, so it always shows the latest save.
    const auto poaDate = [&] { return rowOf(database->powersOfAttorney(), poa.id)->date; };
    {
        PoaEditor editor(*container);
        editor.open(clientId, poa.id);
        // Sets the stored day at its start together with a notes change; the stored 15:45 must be
        // kept.
        editor.setDate(stored.date().startOfDay());
        editor.setField(&PoaForm::notes, QStringLiteral("عام"));
        ASSERT_TRUE(saveAndWait(editor));
        EXPECT_EQ(poaDate(), stored);
    }
    for (const QDate day : kDaysWithoutMidnight) {
        // Before each new editor opens, this waits until the client's listed power of attorney
        // carries the date now stored.
        ASSERT_TRUE(test::spinUntil([&] {
            const auto listed = container->read(poasByClientProvider(clientId)).valueOr({});
            return listed.size() == 1 && listed.first().date == poaDate();
        }));
        PoaEditor editor(*container);
        editor.open(clientId, poa.id);
        // A new day replaces the moment with that day's start, which is 01:00 on these days.
        editor.setDate(day.startOfDay());
        ASSERT_TRUE(saveAndWait(editor));
        EXPECT_EQ(poaDate(), day.startOfDay()) << day.toString(Qt::ISODate).toStdString();
    }

    auto paper = CompanyDocument::create(clientId, CompanyDocKind::commercialRegister);
    // The company paper follows the same pattern through its validTo field and its own list
    // provider.
    paper.validTo = stored;
    test::await(make<CompanyDocsRepository>()->upsert(paper));
    ASSERT_EQ(settled(companyDocsByClientProvider(clientId)).size(), 1);
    const auto validTo = [&] { return rowOf(database->companyDocuments(), paper.id)->validTo; };
    // Waits until the client's listed paper carries the validTo now stored, then opens a new
    // editor on it; the kind is passed as an int.
    const auto reopened = [&] {
        EXPECT_TRUE(test::spinUntil([&] {
            const auto listed = container->read(companyDocsByClientProvider(clientId)).valueOr({});
            return listed.size() == 1 && listed.first().validTo == validTo();
        }));
        auto editor = std::make_unique<CompanyDocEditor>(*container);
        editor->open(clientId, int(paper.kind), paper.id);
        return editor;
    };
    {
        const auto editor = reopened();
        // Another day is set first and then the stored day again; the save must keep the stored
        // 15:45.
        editor->setDate(int(CompanyDocField::validTo), QDate(2025, 3, 12).startOfDay());
        editor->setDate(int(CompanyDocField::validTo), stored.date().startOfDay());
        ASSERT_TRUE(saveAndWait(*editor));
        EXPECT_EQ(validTo(), stored);
    }
    for (const QDate day : kDaysWithoutMidnight) {
        const auto editor = reopened();
        // Each day without midnight must be stored as its start of day, 01:00.
        editor->setDate(int(CompanyDocField::validTo), day.startOfDay());
        ASSERT_TRUE(saveAndWait(*editor));
        EXPECT_EQ(validTo(), day.startOfDay()) << day.toString(Qt::ISODate).toStdString();
    }
}

} // namespace
} // namespace bervasto
