// The task, police report and process server sheets and tiles, without QML.

#include "features/police_reports/application/police_reports_controller.h"
#include "features/police_reports/application/police_reports_providers.h"
#include "features/police_reports/presentation/police_report_editor.h"
#include "features/police_reports/presentation/police_report_list.h"
#include "features/process_servers/application/process_servers_controller.h"
#include "features/process_servers/application/process_servers_providers.h"
#include "features/process_servers/presentation/process_server_editor.h"
#include "features/process_servers/presentation/process_server_list.h"
#include "features/tasks/application/tasks_controller.h"
#include "features/tasks/application/tasks_providers.h"
#include "features/tasks/presentation/task_editor.h"
#include "features/tasks/presentation/task_list.h"

#include "feature_test_support.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>

namespace bervasto {
namespace {

using test::localTime;

TEST(TaskToStoreTest, NewTaskWithOnlyATitleKeepsTheDefaults)
{
    // Builds the form for a new task with no preset due date, then stores it with no existing
    // task, which is the creation path.
    TaskForm form = newTaskForm(std::nullopt);
    form.title = QStringLiteral("  إعداد مذكرة \t");
    form.notes = QStringLiteral("   ");
    // The title only has to be non-blank after trimming, so the padded title passes.
    ASSERT_TRUE(taskFormValid(form));
    // Creation gives the task a fresh v4 id and trims the title of spaces and tabs.
    // Whitespace-only notes store no description.
    const Task task = taskToStore(std::nullopt, form);
    EXPECT_TRUE(test::isUuidV4(task.id));
    EXPECT_EQ(task.title, QStringLiteral("إعداد مذكرة"));
    EXPECT_EQ(task.priority, TaskPriority::normal);
    EXPECT_FALSE(task.done);
    EXPECT_FALSE(task.isStarred);
    EXPECT_EQ(task.dueAt, std::nullopt);
    EXPECT_EQ(task.description, std::nullopt);
    EXPECT_EQ(task.reminderMinutesBefore, 0);
}

TEST(TaskToStoreTest, BlankTitlesAreRefused)
{
    // A null string, spaces only, and tab plus newline must all be refused. Streaming the title
    // names the failing row.
    for (const QString& title : { QString(), QStringLiteral("   "), QStringLiteral("\t\n") }) {
        TaskForm form;
        form.title = title;
        EXPECT_FALSE(taskFormValid(form)) << title.toStdString();
    }
}

TEST(TaskToStoreTest, EditKeepsIdDoneCaseAndClient)
{
    const Task stored = Task::create(QStringLiteral("قديم"))
                            .copyWith({ .done = true,
                                .caseId = QStringLiteral("case-1"),
                                .clientId = QStringLiteral("client-1"),
                                .reminderMinutesBefore = 120 });
    // `taskFormOf` fills the form from the stored task. Passing `stored` to `taskToStore` marks an
    // edit, which keeps fields the form does not hold.
    TaskForm form = taskFormOf(stored);
    form.title = QStringLiteral(" جديد ");
    form.priority = int(TaskPriority::high);
    form.due = localTime(2026, 3, 4);
    const Task out = taskToStore(stored, form);
    EXPECT_EQ(out.id, stored.id);
    EXPECT_TRUE(out.done);
    EXPECT_EQ(out.caseId, QStringLiteral("case-1"));
    EXPECT_EQ(out.clientId, QStringLiteral("client-1"));
    EXPECT_EQ(out.title, QStringLiteral("جديد"));
    EXPECT_EQ(out.priority, TaskPriority::high);
    EXPECT_EQ(out.dueAt, localTime(2026, 3, 4));
    // A lead outside the four was reset to the morning of the due day, and is stored as such.
    EXPECT_EQ(out.reminderMinutesBefore, 0);
}

// One row gives a stored `reminderMinutesBefore`, which may be absent, and the lead the form
// should show for it.
struct TaskLeadRow {
    std::optional<int> stored;
    int shown;
};

class TaskLeadTest : public ::testing::TestWithParam<TaskLeadRow> { };

TEST_P(TaskLeadTest, StoredLeadAsTheSheetShowsIt)
{
    const Task task = Task::create(QStringLiteral("م")).copyWith({ .reminderMinutesBefore = GetParam().stored });
    EXPECT_EQ(taskFormOf(task).reminderLead, GetParam().shown);
}

// The leads -1, 0, 1440 and 4320 pass through unchanged. The leads 120 and 10, and no lead at all,
// show as 0.
INSTANTIATE_TEST_SUITE_P(Rows, TaskLeadTest,
    ::testing::Values(TaskLeadRow { -1, -1 }, TaskLeadRow { 0, 0 }, TaskLeadRow { 120, 0 }, TaskLeadRow { 1440, 1440 },
        TaskLeadRow { 4320, 4320 }, TaskLeadRow { 10, 0 }, TaskLeadRow { std::nullopt, 0 }));

TEST(PriorityChipTest, NormalShowsNone)
{
    // Low and high priority each get a chip with a label and a number. Normal priority gets no
    // chip at all.
    EXPECT_EQ(priorityChipOf(TaskPriority::low), (PriorityChip { QStringLiteral("منخفضة"), 0xFF607D8B }));
    EXPECT_EQ(priorityChipOf(TaskPriority::normal), std::nullopt);
    EXPECT_EQ(priorityChipOf(TaskPriority::high), (PriorityChip { QStringLiteral("عالية"), 0xFFC62828 }));
    EXPECT_EQ(label(TaskPriority::normal), QStringLiteral("عادية"));
}

// One tile case: a report, and the title and subtitle expected for it.
struct ReportTileRow {
    PoliceReport report;
    QString title;
    QString subtitle;
};

class PoliceReportTileTest : public ::testing::TestWithParam<ReportTileRow> { };

TEST_P(PoliceReportTileTest, TitleAndSubtitle)
{
    EXPECT_EQ(policeReportTitle(GetParam().report), GetParam().title);
    EXPECT_EQ(policeReportSubtitle(GetParam().report), GetParam().subtitle);
}

// A report built from a name alone, left with its default type, role and status. Every row below
// starts from it.
const PoliceReport kReport = PoliceReport::create(QStringLiteral("أحمد علي"));

// The title is the name alone unless the report number is non-empty. Then it is prefixed with the
// number in Arabic-Indic digits, for example 123 becomes ١٢٣. An empty `QString()` number counts
// as none. The subtitle joins the type, role and status labels with bullets.
INSTANTIATE_TEST_SUITE_P(Rows, PoliceReportTileTest,
    ::testing::Values(ReportTileRow { kReport, QStringLiteral("أحمد علي"), QStringLiteral("جنح • شاكي • قيد التحقيق") },
        ReportTileRow { kReport.copyWith({ .reportNumber = QStringLiteral("123") }),
            QStringLiteral("محضر ١٢٣ — أحمد علي"), QStringLiteral("جنح • شاكي • قيد التحقيق") },
        ReportTileRow { kReport.copyWith({ .type = ReportType::administrative,
                            .role = ReportRole::respondent,
                            .status = ReportStatus::filed,
                            .reportNumber = QStringLiteral("12/أ") }),
            QStringLiteral("محضر ١٢/أ — أحمد علي"), QStringLiteral("إداري • مشكو في حقه • حفظ") },
        ReportTileRow { kReport.copyWith({ .type = ReportType::incidents,
                            .role = ReportRole::victim,
                            .status = ReportStatus::grievance,
                            .reportNumber = QString() }),
            QStringLiteral("أحمد علي"), QStringLiteral("عوارض • مجني عليه • تظلم") },
        ReportTileRow { kReport.copyWith({ .type = ReportType::violations, .role = ReportRole::defendant }),
            QStringLiteral("أحمد علي"), QStringLiteral("مخالفات • متهم • قيد التحقيق") }));

TEST(PoliceReportToStoreTest, TextsTrimmedAndBlanksAbsent)
{
    PoliceReportForm form;
    form.name = QStringLiteral("  سعيد ");
    form.reportNumber = QStringLiteral("   ");
    form.year = QStringLiteral(" 2024 ");
    form.notes = QStringLiteral("\t");
    // A new form stored with no existing report. Texts are trimmed, blank texts become absent, and
    // the enum fields keep the form's defaults.
    const PoliceReport out = policeReportToStore(std::nullopt, form);
    EXPECT_EQ(out.name, QStringLiteral("سعيد"));
    EXPECT_EQ(out.reportNumber, std::nullopt);
    EXPECT_EQ(out.year, QStringLiteral("2024"));
    EXPECT_EQ(out.notes, std::nullopt);
    EXPECT_EQ(out.type, ReportType::misdemeanor);
    EXPECT_EQ(out.role, ReportRole::complainant);
    EXPECT_EQ(out.status, ReportStatus::underInvestigation);
    EXPECT_EQ(out.reportDate, std::nullopt);
    EXPECT_EQ(out.filingDate, std::nullopt);
}

struct InitialRow {
    QString name;
    QString initial;
};

class GraphemeInitialTest : public ::testing::TestWithParam<InitialRow> { };

// `graphemeInitial` skips leading spaces and returns the first whole user-visible character, never
// half of one.
TEST_P(GraphemeInitialTest, FirstWholeCharacter)
{
    EXPECT_EQ(graphemeInitial(GetParam().name), GetParam().initial);
}

// Rows cover a Latin letter, a padded Arabic name, base letters with combining marks, an emoji
// with a modifier, and one joined by zero-width joiners. An empty or blank name falls back to a
// fixed mark.
INSTANTIATE_TEST_SUITE_P(Rows, GraphemeInitialTest,
    ::testing::Values(InitialRow { QStringLiteral("Zed"), QStringLiteral("Z") },
        InitialRow { QStringLiteral("  محمود  "), QStringLiteral("م") },
        // A letter with its marks stays whole.
        InitialRow { QStringLiteral("مُحمد"), QStringLiteral("مُ") },
        InitialRow { QString::fromUcs4(U"e\u0301tienne"), QString::fromUcs4(U"e\u0301") },
        // An emoji with a skin-tone modifier, and one joined from three.
        InitialRow { QString::fromUcs4(U"\U0001F44D\U0001F3FD سامي"), QString::fromUcs4(U"\U0001F44D\U0001F3FD") },
        InitialRow { QString::fromUcs4(U"\U0001F468\u200D\U0001F469\u200D\U0001F467x"),
            QString::fromUcs4(U"\U0001F468\u200D\U0001F469\u200D\U0001F467") },
        InitialRow { QString(), QStringLiteral("؟") }, InitialRow { QStringLiteral("   "), QStringLiteral("؟") }));

// The subtitle joins only the parts present (court label, area, document type) with " • ". A
// record with none of them gives an empty string.
TEST(ProcessServerSubtitleTest, OnlyThePartsThatAreThere)
{
    const ProcessServer base = ProcessServer::create(QStringLiteral("حسن"));
    EXPECT_EQ(processServerSubtitle(base), QString());
    EXPECT_EQ(processServerSubtitle(base.copyWith({ .court = Court::family })), QStringLiteral("محكمة الأسرة"));
    EXPECT_EQ(
        processServerSubtitle(base.copyWith(
            { .court = Court::economic, .area = QStringLiteral("الدقي"), .documentType = QStringLiteral("إعلان") })),
        QStringLiteral("المحكمة الاقتصادية • الدقي • إعلان"));
    // An empty area is skipped rather than leaving a stray separator.
    EXPECT_EQ(processServerSubtitle(base.copyWith({ .area = QString(), .documentType = QStringLiteral("إنذار") })),
        QStringLiteral("إنذار"));
}

TEST(ProcessServerToStoreTest, PhoneAndFeePassThroughAndNoCourtClears)
{
    const ProcessServer stored = ProcessServer::create(QStringLiteral("حسن"))
                                     .copyWith({ .court = Court::appeal,
                                         .area = QStringLiteral("الجيزة"),
                                         .phone = QStringLiteral("0100"),
                                         .fee = 150.5,
                                         .isStarred = true });
    // The form comes from a stored record with a phone, a fee and a star that the edit below never
    // touches.
    ProcessServerForm form = processServerFormOf(stored);
    // Court -1 means no court, and storing it clears the stored court.
    form.court = -1;
    form.area = QStringLiteral("   ");
    form.documentType = QStringLiteral(" صحيفة ");
    // Area becomes absent because it is blank, and the document type is trimmed. Id, phone, fee
    // and star carry over from `stored`.
    const ProcessServer out = processServerToStore(stored, form);
    EXPECT_EQ(out.id, stored.id);
    EXPECT_EQ(out.court, std::nullopt);
    EXPECT_EQ(out.area, std::nullopt);
    EXPECT_EQ(out.documentType, QStringLiteral("صحيفة"));
    EXPECT_EQ(out.phone, QStringLiteral("0100"));
    EXPECT_EQ(out.fee, 150.5);
    EXPECT_TRUE(out.isStarred);
}

// The sheets' editors over a real database.
class SheetEditorTest : public test::ProviderTest {
protected:
    // Returns `std::nullopt` if `saved` never fires, and otherwise the bool it carried. In these
    // tests that is true after creating a record and false after editing one.
    template <typename Editor> std::optional<bool> saveAndWait(Editor& editor)
    {
        // The spy is attached before `save()` so an emission made during the call is not missed.
        QSignalSpy spy(&editor, &Editor::saved);
        editor.save();
        if (!test::spinUntil([&] { return spy.count() > 0; }))
            return std::nullopt;
        return spy.first().at(0).toBool();
    }

    // Deletes what the editor opened; the undo it hands over.
    template <typename Editor> std::unique_ptr<RecordUndo> removeAndWait(Editor& editor)
    {
        QSignalSpy spy(&editor, &Editor::removed);
        editor.remove();
        if (!test::spinUntil([&] { return spy.count() > 0; }))
            return nullptr;
        // The undo comes out of the signal as a raw pointer. Wrapping it deletes it at the end of
        // the test, and it can outlive the editor.
        return std::unique_ptr<RecordUndo>(spy.first().at(0).template value<RecordUndo*>());
    }

    template <typename Editor> void openAndWait(Editor& editor, const QString& id)
    {
        editor.open(id);
        // Opening an existing id loads it asynchronously. A failed wait ends only this helper, and
        // the test then goes on.
        ASSERT_TRUE(test::spinUntil([&] { return editor.loaded(); }));
    }

    // The live tasks once `accept` holds for them.
    template <typename P, typename Accept> bool listHolds(const P& provider, Accept accept)
    {
        // Polls until the provider has finished loading, holds a value, and `accept` holds for
        // that value. It returns false if that never happens before the wait ends.
        return test::spinUntil([&] {
            const auto state = container->read(provider);
            return !state.loading && state.value && accept(*state.value);
        });
    }
};

TEST_F(SheetEditorTest, NewTaskStartsOnTheGivenDayAndBlankTitleStoresNothing)
{
    TaskEditor editor(*container);
    // The initial due time of 15:30 is dropped: the form starts at midnight of 7 May.
    editor.setInitialDue(localTime(2026, 5, 7, 15, 30));
    editor.open(QString());
    EXPECT_EQ(editor.heading(), QStringLiteral("مهمة جديدة"));
    EXPECT_EQ(editor.due().toDateTime(), localTime(2026, 5, 7));
    EXPECT_EQ(editor.form().reminderLead, 0);
    EXPECT_TRUE(editor.dueText().startsWith(QStringLiteral("الاستحقاق: ")));
    EXPECT_TRUE(editor.dueText().contains(QStringLiteral("٧ مايو")));
    editor.setField(&TaskForm::title, QStringLiteral("   "));
    QSignalSpy saved(&editor, &TaskEditor::saved);
    // A blank title makes `save` a no-op: nothing is stored and no `saved` signal fires.
    editor.save();
    EXPECT_EQ(saved.count(), 0);

    TaskEditor plain(*container);
    plain.open(QString());
    // With no initial due date set, the due date stays invalid and the prompt text is shown
    // instead.
    EXPECT_FALSE(plain.due().isValid());
    EXPECT_EQ(plain.dueText(), QStringLiteral("تحديد تاريخ الاستحقاق"));
    // A lead that is none of the four is not taken.
    plain.setField(&TaskForm::reminderLead, 120);
    EXPECT_EQ(plain.form().reminderLead, 0);
    // -1 is one of the accepted leads, so it is kept.
    plain.setField(&TaskForm::reminderLead, -1);
    EXPECT_EQ(plain.form().reminderLead, -1);
    plain.setField(&TaskForm::title, QStringLiteral(" مراجعة "));
    // A new record saves with `true`, and the padded title is stored trimmed.
    ASSERT_EQ(saveAndWait(plain), true);
    EXPECT_TRUE(listHolds(allTasksProvider, [](const QList<Task>& l) {
        return l.size() == 1 && l.first().title == QStringLiteral("مراجعة") && l.first().reminderMinutesBefore == -1;
    }));
    // Writes run in turn: a store of the blank title would have ended before this one.
    EXPECT_EQ(saved.count(), 0);
}

TEST_F(SheetEditorTest, StarThenCloseStoresNothing)
{
    const Task stored = Task::create(QStringLiteral("قراءة الحكم"));
    test::await(container->read(tasksControllerProvider)->add(stored));
    {
        TaskEditor editor(*container);
        openAndWait(editor, stored.id);
        EXPECT_EQ(editor.heading(), QStringLiteral("تعديل المهمة"));
        editor.toggleStar();
        EXPECT_TRUE(editor.form().starred);
        EXPECT_TRUE(editor.dirty());
    }
    // The open reads after anything the closed sheet could have written: the star it finds is the
    // stored one, and toggling it stars the task.
    TaskEditor editor(*container);
    openAndWait(editor, stored.id);
    // The dirty star was dropped when the sheet closed, so the stored task is unstarred and
    // unchanged.
    EXPECT_FALSE(editor.form().starred);
    EXPECT_EQ(settled(allTasksProvider), QList<Task> { stored });
    editor.toggleStar();
    // Saving an existing task reports `false`. The star now reaches the starred list.
    ASSERT_EQ(saveAndWait(editor), false);
    EXPECT_TRUE(listHolds(starredTasksProvider, [](const QList<Task>& l) { return l.size() == 1; }));
}

TEST_F(SheetEditorTest, UndoRestoresTheTaskAsItWasWhenTheSheetOpened)
{
    const Task stored
        = Task::create(QStringLiteral("إعلان الخصم"))
              .copyWith(
                  { .priority = TaskPriority::high, .dueAt = localTime(2026, 4, 1), .reminderMinutesBefore = 1440 });
    test::await(container->read(tasksControllerProvider)->add(stored));
    // The editor is on the heap so the test can destroy it before running the undo.
    auto editor = std::make_unique<TaskEditor>(*container);
    openAndWait(*editor, stored.id);
    editor->setField(&TaskForm::title, QStringLiteral("عنوان لم يحفظ"));
    editor->setField(&TaskForm::priority, int(TaskPriority::low));
    editor->toggleStar();
    // The deletion comes after unsaved edits to the title, priority and star.
    auto undo = removeAndWait(*editor);
    ASSERT_TRUE(undo);
    EXPECT_FALSE(editor->removing());
    editor.reset(); // the sheet closes; the undo outlives it
    // After the deletion the task list is empty.
    EXPECT_TRUE(listHolds(allTasksProvider, [](const QList<Task>& l) { return l.isEmpty(); }));

    undo->run();
    undo->run(); // a second press does nothing more
    // The restored task equals `stored`, so none of the unsaved edits come back.
    EXPECT_TRUE(listHolds(allTasksProvider, [&](const QList<Task>& l) { return l == QList<Task> { stored }; }));
}

TEST_F(SheetEditorTest, FailedStoreOrDeleteKeepsTheSheetAsItWas)
{
    const Task stored = Task::create(QStringLiteral("ملف"));
    test::await(container->read(tasksControllerProvider)->add(stored));
    TaskEditor editor(*container);
    openAndWait(editor, stored.id);
    editor.setField(&TaskForm::title, QStringLiteral("ملف معدل"));
    // With the database closed, both the save and the deletion fail.
    test::await(database->close());
    QSignalSpy saveFailed(&editor, &TaskEditor::saveFailed);
    QSignalSpy removeFailed(&editor, &TaskEditor::removeFailed);
    QSignalSpy removed(&editor, &TaskEditor::removed);
    editor.save();
    // `saving()` is true while the save runs.
    EXPECT_TRUE(editor.saving());
    editor.remove(); // not while the save runs
    ASSERT_TRUE(test::spinUntil([&] { return saveFailed.count() > 0; }));
    EXPECT_FALSE(editor.saving());
    // Once the save has failed and `saving()` is false again, a deletion is accepted.
    editor.remove();
    EXPECT_TRUE(editor.removing());
    ASSERT_TRUE(test::spinUntil([&] { return removeFailed.count() > 0; }));
    EXPECT_EQ(removeFailed.count(), 1);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_FALSE(editor.removing());
    // The failure leaves the unsaved title in the form.
    EXPECT_EQ(editor.form().title, QStringLiteral("ملف معدل"));
}

TEST_F(SheetEditorTest, ToggleDoneFromARowInvertsTheRowsCopy)
{
    const Task stored = Task::create(QStringLiteral("سداد الرسوم"));
    test::await(container->read(tasksControllerProvider)->add(stored));
    TaskActions actions(*container);
    // `toggleDone` inverts the done flag of the Task held in the variant. Both calls pass the same
    // not-done copy, so each sets done to true. A variant that holds no Task is ignored.
    actions.toggleDone(QVariant::fromValue(stored));
    actions.toggleDone(QVariant::fromValue(stored)); // the same displayed copy: still done
    actions.toggleDone(QStringLiteral("not a task"));
    EXPECT_TRUE(listHolds(allTasksProvider, [](const QList<Task>& l) { return l.size() == 1 && l.first().done; }));
}

TEST_F(SheetEditorTest, PoliceReportAddedEditedDeletedAndRestored)
{
    PoliceReportEditor editor(*container);
    editor.open(QString());
    EXPECT_EQ(editor.heading(), QStringLiteral("محضر جديد"));
    EXPECT_EQ(editor.reportDateText(), QStringLiteral("تاريخ المحضر"));
    EXPECT_EQ(editor.filingDateText(), QStringLiteral("تاريخ الحفظ"));
    editor.setField(&PoliceReportForm::name, QStringLiteral(" كريم "));
    editor.setField(&PoliceReportForm::reportNumber, QStringLiteral("55"));
    // The 13:00 time is dropped: the report is stored at midnight of 9 January.
    editor.setReportDate(localTime(2025, 1, 9, 13, 0));
    editor.setField(&PoliceReportForm::status, 99); // names no status: ignored
    EXPECT_EQ(editor.form().status, int(ReportStatus::underInvestigation));
    EXPECT_TRUE(editor.reportDateText().startsWith(QStringLiteral("المحضر: ")));
    ASSERT_EQ(saveAndWait(editor), true);
    // `settled` gives the provider's list once loading is done.
    const auto reports = settled(allPoliceReportsProvider);
    ASSERT_EQ(reports.size(), 1);
    const PoliceReport& stored = reports.first();
    EXPECT_EQ(stored.name, QStringLiteral("كريم"));
    EXPECT_EQ(stored.reportDate, localTime(2025, 1, 9));

    PoliceReportEditor again(*container);
    openAndWait(again, stored.id);
    EXPECT_EQ(again.heading(), QStringLiteral("تعديل المحضر"));
    EXPECT_EQ(again.form().reportNumber, QStringLiteral("55"));
    again.setField(&PoliceReportForm::name, QStringLiteral("لم يحفظ"));
    // Deleting after an unsaved name change still hands back an undo.
    auto undo = removeAndWait(again);
    ASSERT_TRUE(undo);
    EXPECT_TRUE(listHolds(allPoliceReportsProvider, [](const QList<PoliceReport>& l) { return l.isEmpty(); }));
    // The undo restores the report as it was stored, without the unsaved name.
    undo->run();
    EXPECT_TRUE(listHolds(
        allPoliceReportsProvider, [&](const QList<PoliceReport>& l) { return l == QList<PoliceReport> { stored }; }));
}

TEST_F(SheetEditorTest, ProcessServerEditKeepsPhoneAndFeeAndUndoRestores)
{
    const ProcessServer stored
        = ProcessServer::create(QStringLiteral("عادل"))
              .copyWith({ .court = Court::partial, .phone = QStringLiteral("0111"), .fee = 75.0 });
    test::await(container->read(processServersControllerProvider)->add(stored));
    ProcessServerEditor editor(*container);
    openAndWait(editor, stored.id);
    EXPECT_EQ(editor.form().court, int(Court::partial));
    // The court options begin with the no-court entry, eight entries in all.
    EXPECT_EQ(editor.courtOptions().first().value<Choice>().label, QStringLiteral("غير محدد"));
    EXPECT_EQ(editor.courtOptions().size(), 8);
    // Court -1 clears the court. The 08:00 delivery time is dropped to midnight.
    editor.setField(&ProcessServerForm::court, -1);
    editor.setDeliveryDate(localTime(2026, 2, 2, 8, 0));
    ASSERT_EQ(saveAndWait(editor), false);
    ProcessServer edited;
    // Waits for the edited record, recognised by its cleared court, and captures it for the undo
    // check below.
    ASSERT_TRUE(listHolds(allProcessServersProvider, [&](const QList<ProcessServer>& l) {
        if (l.size() != 1 || l.first().court)
            return false;
        edited = l.first();
        return true;
    }));
    // Phone and fee were never in the edit and stay as stored.
    EXPECT_EQ(edited.phone, QStringLiteral("0111"));
    EXPECT_EQ(edited.fee, 75.0);
    EXPECT_EQ(edited.deliveryDate, localTime(2026, 2, 2));

    ProcessServerEditor again(*container);
    openAndWait(again, stored.id);
    // A record with no court opens with court -1.
    EXPECT_EQ(again.form().court, -1);
    auto undo = removeAndWait(again);
    ASSERT_TRUE(undo);
    undo->run();
    // The undo restores the record as this sheet opened it, which is the edited one, not the first
    // stored version.
    EXPECT_TRUE(listHolds(allProcessServersProvider,
        [&](const QList<ProcessServer>& l) { return l == QList<ProcessServer> { edited }; }));
}

} // namespace
} // namespace bervasto
