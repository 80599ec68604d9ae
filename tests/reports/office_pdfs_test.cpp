// The printed documents as data: which rows the case file and the office report print, with their
// sizes and spaces, and the office figures gathered from the live lists.

#include "features/cases/application/cases_controller.h"
#include "features/cases/application/cases_providers.h"
#include "features/cases/domain/legal_case.h"
#include "features/clients/application/clients_providers.h"
#include "features/clients/domain/client.h"
#include "features/documents/domain/document.h"
#include "features/expenses/application/expenses_providers.h"
#include "features/expenses/domain/expense.h"
#include "features/payments/application/payments_controller.h"
#include "features/payments/application/payments_providers.h"
#include "features/payments/domain/payment.h"
#include "features/reports/application/office_pdfs.h"
#include "features/reports/application/report_summary_builder.h"
#include "features/reports/application/reports_providers.h"
#include "features/sessions/application/sessions_providers.h"
#include "features/sessions/domain/session.h"
#include "features/tasks/application/tasks_providers.h"
#include "features/tasks/domain/task.h"

#include "core/util/formats.h"
#include "features/feature_test_support.h"
#include "reports_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace bervasto {
namespace {

using print::RowKind;
using test::localTime;
using test::rowTexts;
using ::testing::ElementsAreArray;

// A fixed local time, so the date at the end of every expected title is known in advance: 5
// January 2026 prints as ٥/١/٢٠٢٦.
const QDateTime kNow = localTime(2026, 1, 5, 14, 20);

LegalCase fullCase()
{
    // Every field is filled so that each optional line of the case file prints; its fee of 1000 is
    // the base of the fee rows in the everything case.
    return LegalCase::create().copyWith({ .court = Court::appeal,
        .caseType = CaseType::rentals,
        .clientRole = ClientRole::appellee,
        .status = CaseStatus::appealed,
        .fileNumber = QStringLiteral("F-77/2024"),
        .caseNumber = QStringLiteral("123"),
        .year = QStringLiteral("2024"),
        .circuit = QStringLiteral("5 مدني"),
        .subject = QStringLiteral("فسخ عقد إيجار"),
        .clientId = QStringLiteral("client-1"),
        .opponentName = QStringLiteral("شركة النور"),
        .opponentRole = QStringLiteral("مستأنف"),
        .feeAmount = 1000.0 });
}

// One parameter row: the name becomes the test's suffix, the middle fields are the case file's
// content, and rows lists the expected row texts in order.
struct CaseFileCase {
    const char* name;
    LegalCase legalCase;
    std::optional<QString> client;
    QList<Session> sessions;
    QList<Expense> expenses;
    QList<Payment> payments;
    QList<Document> documents;
    QStringList rows;
};

class CaseFileRows : public ::testing::TestWithParam<CaseFileCase> { };

TEST_P(CaseFileRows, PrintEveryLineOrLeaveItOutAsTheCaseHasIt)
{
    const CaseFileCase& c = GetParam();
    // The font bytes are an arbitrary marker; the test only checks that they reach the document
    // unchanged.
    const print::PageDocument document = caseFileDocument(
        { c.legalCase, c.client, c.sessions, c.expenses, c.payments, c.documents }, QByteArray("font"), kNow);
    EXPECT_THAT(rowTexts(document), ElementsAreArray(c.rows));
    EXPECT_EQ(document.margin, 32);
    // Unlike the office report, the case file may flow over several pages.
    EXPECT_FALSE(document.singlePage);
    EXPECT_EQ(document.font, QByteArray("font"));
}

// A session on case id "c" that differs from a fresh one only in its decision.
Session sessionOn(const QDateTime& date, SessionDecision decision)
{
    return Session::create(QStringLiteral("c"), date).copyWith({ .decision = decision });
}

Expense expenseOf(double amount, ExpenseCategory category)
{
    return Expense::create(QStringLiteral("c"), amount).copyWith({ .category = category });
}

// Only the document's name reaches the case file, each one as its own bullet row.
Document documentNamed(const QString& name)
{
    return Document::create(QStringLiteral("c"), name, 10, kNow, std::nullopt);
}

// In the everything case, expenses of 100 + 12.5 give the total 112.50, and payments of 700 + 500
// give 1200 collected, so a fee of 1000 leaves 1000 − 1200 = −200. Sessions print in the list's
// order, which is also newest first. The nothing case has no client line, a dash for each empty
// list and for the agreed fee, and no remainder line. numberWithEmptyYear prints the title without
// a year part and a remainder of 0 − 0.5 = −0.50.
INSTANTIATE_TEST_SUITE_P(Cases, CaseFileRows,
    ::testing::Values(
        CaseFileCase { "everything", fullCase(), QStringLiteral("أحمد علي"),
            { sessionOn(localTime(2025, 11, 9, 10, 30), SessionDecision::adjourned),
                sessionOn(localTime(2025, 1, 20, 9, 0), SessionDecision::none) },
            { expenseOf(100, ExpenseCategory::courtFees), expenseOf(12.5, ExpenseCategory::expert) },
            { Payment::create(QStringLiteral("c"), 700), Payment::create(QStringLiteral("c"), 500) },
            { documentNamed(QStringLiteral("عقد الإيجار.pdf")), documentNamed(QStringLiteral("scan-2.png")) },
            {
                QStringLiteral("title:دعوى ١٢٣ لسنة ٢٠٢٤|٥/١/٢٠٢٦"),
                QStringLiteral("text:محكمة استئناف • إيجارات • مستأنف"),
                QStringLiteral("divider"),
                QStringLiteral("heading:بيانات الدعوى"),
                QStringLiteral("line:الموكل|أحمد علي"),
                QStringLiteral("line:صفة الموكل|مستأنف ضده"),
                // Western digits as typed; the circuit in Arabic-Indic digits.
                QStringLiteral("line:رقم الملف|F-77/2024"),
                QStringLiteral("line:الدائرة|٥ مدني"),
                QStringLiteral("line:الموضوع|فسخ عقد إيجار"),
                QStringLiteral("line:الخصم|شركة النور"),
                QStringLiteral("line:صفة الخصم|مستأنف"),
                QStringLiteral("heading:الجلسات"),
                QStringLiteral("line:٩/١١/٢٠٢٥|تأجيل"),
                QStringLiteral("line:٢٠/١/٢٠٢٥|لم تُسجَّل"),
                QStringLiteral("heading:المصاريف"),
                QStringLiteral("line:رسوم قضائية|١٠٠ ج.م"),
                QStringLiteral("line:أتعاب خبير|١٢.٥٠ ج.م"),
                QStringLiteral("line:الإجمالي|١١٢.٥٠ ج.م"),
                QStringLiteral("heading:الأتعاب"),
                QStringLiteral("line:المتفق عليها|١٠٠٠ ج.م"),
                QStringLiteral("line:المحصّل|١٢٠٠ ج.م"),
                // Payments above the fee leave a negative remainder.
                QStringLiteral("line:المتبقي|-٢٠٠ ج.م"),
                QStringLiteral("heading:المستندات"),
                // Each name one left-to-right run of its own.
                QStringLiteral("bullet:\u2066عقد الإيجار\u200E.pdf\u2069"),
                QStringLiteral("bullet:\u2066scan-2.png\u2069"),
            } },
        CaseFileCase { "nothing", LegalCase::create(), std::nullopt, {}, {}, {}, {},
            {
                QStringLiteral("title:دعوى|٥/١/٢٠٢٦"),
                QStringLiteral("text:محكمة ابتدائية • مدني كلي • قيد النظر"),
                QStringLiteral("divider"),
                QStringLiteral("heading:بيانات الدعوى"),
                QStringLiteral("line:صفة الموكل|مدعي"),
                QStringLiteral("heading:الجلسات"),
                QStringLiteral("text:—"),
                QStringLiteral("heading:المصاريف"),
                QStringLiteral("line:الإجمالي|٠ ج.م"),
                QStringLiteral("heading:الأتعاب"),
                QStringLiteral("line:المتفق عليها|—"),
                QStringLiteral("line:المحصّل|٠ ج.م"),
                QStringLiteral("heading:المستندات"),
                QStringLiteral("text:—"),
            } },
        CaseFileCase { "numberWithEmptyYear",
            LegalCase::create().copyWith({ .caseNumber = QStringLiteral("45"), .year = QString(), .feeAmount = 0.0 }),
            QStringLiteral("منى"), {}, {}, { Payment::create(QStringLiteral("c"), 0.5) }, {},
            {
                QStringLiteral("title:دعوى ٤٥|٥/١/٢٠٢٦"),
                QStringLiteral("text:محكمة ابتدائية • مدني كلي • قيد النظر"),
                QStringLiteral("divider"),
                QStringLiteral("heading:بيانات الدعوى"),
                QStringLiteral("line:الموكل|منى"),
                QStringLiteral("line:صفة الموكل|مدعي"),
                QStringLiteral("heading:الجلسات"),
                QStringLiteral("text:—"),
                QStringLiteral("heading:المصاريف"),
                QStringLiteral("line:الإجمالي|٠ ج.م"),
                QStringLiteral("heading:الأتعاب"),
                // A fee of 0 is a fee: the remainder is printed.
                QStringLiteral("line:المتفق عليها|٠ ج.م"),
                QStringLiteral("line:المحصّل|٠.٥٠ ج.م"),
                QStringLiteral("line:المتبقي|-٠.٥٠ ج.م"),
                QStringLiteral("heading:المستندات"),
                QStringLiteral("text:—"),
            } }),
    [](const auto& info) { return std::string(info.param.name); });

// Empty font bytes are enough here because only sizes and spacing are checked; a client is given
// so that the client line exists.
TEST(CaseFileStyle, TitleHeadingsAndLinesHaveTheirSizesAndSpaces)
{
    const LegalCase legalCase = LegalCase::create();
    const print::PageDocument document = caseFileDocument({ legalCase, QStringLiteral("x"), {}, {}, {}, {} }, {}, kNow);
    // Row 0 is the title, with the date at its end in a smaller size; row 1 is the court, type and
    // status text line.
    const print::PageRow& title = document.rows.at(0);
    EXPECT_EQ(title.startSize, 22);
    EXPECT_TRUE(title.bold);
    EXPECT_EQ(title.endSize, 11);
    EXPECT_EQ(document.rows.at(1).startSize, 12);
    // Only headings and lines are checked; title, text, divider and bullet rows fall through both
    // branches.
    for (const print::PageRow& row : document.rows) {
        if (row.kind == RowKind::Heading) {
            EXPECT_EQ(row.startSize, 14);
            EXPECT_TRUE(row.bold);
            EXPECT_EQ(row.spaceAbove, 12);
            EXPECT_EQ(row.spaceBelow, 4);
        } else if (row.kind == RowKind::Line) {
            EXPECT_EQ(row.startSize, 0) << "lines are in the default size";
            EXPECT_EQ(row.spaceAbove, 2);
            EXPECT_EQ(row.spaceBelow, 2);
        }
    }
}

// Starts from a default-built summary and applies only the given fields, so an expected summary
// differs from the default just where the lambda says.
ReportSummary figures(const std::function<void(ReportSummary&)>& set)
{
    ReportSummary summary;
    set(summary);
    return summary;
}

TEST(OfficeReportRows, WithAndWithoutTheMoney)
{
    // remainingFees is set to −500 to match 1000 agreed − 1500 collected; only underReview (2) and
    // struck (1) have cases.
    const ReportSummary summary = figures([](ReportSummary& s) {
        s.casesCount = 3;
        s.clientsCount = 12;
        s.sessionsThisMonth = 4;
        s.totalExpenses = 112.5;
        s.agreedFees = 1000;
        s.collectedFees = 1500;
        s.remainingFees = -500;
        s.casesByStatus = { { CaseStatus::underReview, 2 }, { CaseStatus::struck, 1 } };
        s.openTasks = 7;
        s.doneTasks = 10;
    });
    // All five statuses are listed in the report's order, with 0 for those that have no entry in
    // casesByStatus.
    const QStringList withMoney = {
        QStringLiteral("title:تقرير المكتب|٥/١/٢٠٢٦"),
        QStringLiteral("divider"),
        QStringLiteral("line:الدعاوى|٣"),
        QStringLiteral("line:الموكلون|١٢"),
        QStringLiteral("line:جلسات الشهر|٤"),
        QStringLiteral("line:إجمالي المصاريف|١١٢.٥٠ ج.م"),
        QStringLiteral("heading:الأتعاب"),
        QStringLiteral("line:المتفق عليها|١٠٠٠ ج.م"),
        QStringLiteral("line:المحصّل|١٥٠٠ ج.م"),
        QStringLiteral("line:المتبقي|-٥٠٠ ج.م"),
        QStringLiteral("heading:الدعاوى حسب الحالة"),
        QStringLiteral("line:قيد النظر|٢"),
        QStringLiteral("line:محكوم|٠"),
        QStringLiteral("line:مستأنف|٠"),
        QStringLiteral("line:منتهية|٠"),
        QStringLiteral("line:مشطوبة|١"),
        QStringLiteral("heading:المهام"),
        QStringLiteral("line:مفتوحة|٧"),
        QStringLiteral("line:منجزة|١٠"),
    };
    QStringList withoutMoney = withMoney;
    // Dropping indices 5 to 9 removes the expense total, the fees heading and its three lines,
    // which is exactly what finance = false leaves out.
    withoutMoney.remove(5, 5);

    // The third argument switches the money rows on; the empty font bytes play no part in the row
    // texts.
    const print::PageDocument full = reportDocument(summary, {}, true, kNow);
    EXPECT_THAT(rowTexts(full), ElementsAreArray(withMoney));
    EXPECT_THAT(rowTexts(reportDocument(summary, {}, false, kNow)), ElementsAreArray(withoutMoney));
    // The report must fit on one page, and its margin, title sizes and row spacing differ from the
    // case file's.
    EXPECT_TRUE(full.singlePage);
    EXPECT_DOUBLE_EQ(full.margin, 56.69);
    EXPECT_EQ(full.rows.at(0).startSize, 22);
    EXPECT_EQ(full.rows.at(0).endSize, 12);
    for (const print::PageRow& row : full.rows) {
        if (row.kind == RowKind::Heading) {
            EXPECT_TRUE(row.startSize == 15 && row.bold && row.spaceAbove == 14 && row.spaceBelow == 4);
        } else if (row.kind == RowKind::Line) {
            EXPECT_TRUE(row.spaceAbove == 3 && row.spaceBelow == 3);
        }
    }
}

TEST(ReportSummaryOfLists, NoDataGivesZeros)
{
    // With every list empty, the summary equals a default one apart from its time stamp, which is
    // the now passed in.
    const ReportSummary summary = summarizeReport({}, {}, {}, {}, {}, {}, kNow);
    EXPECT_EQ(summary, figures([](ReportSummary& s) { s.now = kNow; }));
    // Through casesWith, each status reads as 0 even though casesByStatus has no key for it.
    for (const CaseStatus status : kReportStatusOrder)
        EXPECT_EQ(summary.casesWith(status), 0);
    EXPECT_EQ(moneyText(summary.remainingFees), QStringLiteral("٠ ج.م"));
}

TEST(ReportSummaryOfLists, SessionsCountInTheCalendarMonthOfNow)
{
    // Only sessions from 1 March 00:00 to 31 March 23:59 of 2025 count, so two of the five fall in
    // the month of the 15 March now.
    const QDateTime now = localTime(2025, 3, 15, 12, 0);
    const QList<Session> sessions = {
        sessionOn(localTime(2025, 2, 28, 23, 30), SessionDecision::none), // last day of the month before
        sessionOn(localTime(2024, 3, 10, 9, 0), SessionDecision::none), // same month, year before
        sessionOn(localTime(2025, 3, 1, 0, 0), SessionDecision::none),
        sessionOn(localTime(2025, 3, 31, 23, 59), SessionDecision::none), // later this month
        sessionOn(localTime(2025, 4, 1, 0, 0), SessionDecision::none),
    };
    EXPECT_EQ(summarizeReport({}, {}, sessions, {}, {}, {}, now).sessionsThisMonth, 2);
}

TEST(ReportSummaryOfLists, SumsCountsAndTasks)
{
    // Agreed fees add only the fees set, so 1000 + 250.5 = 1250.5 and the second judged case adds
    // nothing; the one payment of 300 leaves 1250.5 − 300 = 950.5.
    const QList<LegalCase> cases
        = { LegalCase::create().copyWith({ .status = CaseStatus::judged, .feeAmount = 1000.0 }),
              LegalCase::create().copyWith({ .status = CaseStatus::judged }),
              LegalCase::create().copyWith({ .status = CaseStatus::closed, .feeAmount = 250.5 }) };
    // Task b is the only one marked done, so a and c are counted as open.
    const QList<Task> tasks = { Task::create(QStringLiteral("a")),
        Task::create(QStringLiteral("b")).copyWith({ .done = true }), Task::create(QStringLiteral("c")) };
    const ReportSummary summary = summarizeReport(cases, { Client::create(QStringLiteral("x")) }, {}, tasks,
        { expenseOf(100, ExpenseCategory::other), expenseOf(12.5, ExpenseCategory::other) },
        { Payment::create(QStringLiteral("c"), 300) }, kNow);
    EXPECT_EQ(summary.casesCount, 3);
    EXPECT_EQ(summary.clientsCount, 1);
    EXPECT_EQ(moneyText(summary.totalExpenses), QStringLiteral("١١٢.٥٠ ج.م"));
    EXPECT_EQ(moneyText(summary.agreedFees), QStringLiteral("١٢٥٠.٥٠ ج.م"));
    EXPECT_EQ(moneyText(summary.remainingFees), QStringLiteral("٩٥٠.٥٠ ج.م"));
    // Both judged cases count under one key, while struck, which no case has, gets no key at all.
    EXPECT_EQ(summary.casesWith(CaseStatus::judged), 2);
    EXPECT_EQ(summary.casesWith(CaseStatus::closed), 1);
    EXPECT_FALSE(summary.casesByStatus.contains(CaseStatus::struck));
    EXPECT_EQ(summary.openTasks, 2);
    EXPECT_EQ(summary.doneTasks, 1);
}

// The figures over a real database, as the screen watches them.
using ReportSummaryProvider = test::ProviderTest;

TEST_F(ReportSummaryProvider, PaymentsOfADeletedCaseStillCountAndNewPaymentsShowAtOnce)
{
    // Three cases go in and the struck one is removed, leaving two live cases. Its payment of 300
    // still adds to the 1200 paid on the other, for 1500 collected, but its fee of 500 drops out
    // and leaves 1000 agreed.
    const auto cases = container->read(casesControllerProvider);
    const auto payments = container->read(paymentsControllerProvider);
    const LegalCase withFee = LegalCase::create().copyWith({ .feeAmount = 1000.0 });
    const LegalCase deleted = LegalCase::create().copyWith({ .status = CaseStatus::struck, .feeAmount = 500.0 });
    test::await(cases->add(withFee));
    test::await(cases->add(LegalCase::create()));
    test::await(cases->add(deleted));
    test::await(cases->remove(deleted.id));
    test::await(payments->add(Payment::create(withFee.id, 1200)));
    test::await(payments->add(Payment::create(deleted.id, 300)));

    std::optional<ReportSummary> seen;
    const auto subscription
        = container->listen(reportSummaryProvider, [&](const ReportSummary& value) { seen = value; });
    // The summary updates asynchronously, so this spins until both the case count and the
    // collected total reflect every write made so far.
    const auto figuresAre = [&](double collected) {
        return test::spinUntil([&] {
            const ReportSummary now = container->read(reportSummaryProvider);
            return now.casesCount == 2 && now.collectedFees == collected;
        });
    };
    ASSERT_TRUE(figuresAre(1500));
    ReportSummary summary = container->read(reportSummaryProvider);
    EXPECT_EQ(moneyText(summary.agreedFees), QStringLiteral("١٠٠٠ ج.م"));
    EXPECT_EQ(moneyText(summary.collectedFees), QStringLiteral("١٥٠٠ ج.م"));
    EXPECT_EQ(moneyText(summary.remainingFees), QStringLiteral("-٥٠٠ ج.م"));
    EXPECT_FALSE(summary.casesByStatus.contains(CaseStatus::struck)) << "only live cases are counted";
    // The summary is stamped with the fixture's fake clock.
    EXPECT_EQ(summary.now, clock->now());

    // A further 250 makes 1750 collected and 1000 − 1750 = −750 remaining; the listener must have
    // been told as well, not only a fresh read.
    test::await(payments->add(Payment::create(withFee.id, 250)));
    ASSERT_TRUE(figuresAre(1750));
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(moneyText(seen->remainingFees), QStringLiteral("-٧٥٠ ج.م"));
}

// Left open over a month's end with nothing written, the figures are gathered again at the new
// day's first moment, and dated by it.
TEST_F(ReportSummaryProvider, TheFiguresMoveAtTheNextLocalMidnight)
{
    // Starting 300 ms before 1 May 2026 begins locally means both the day and the month change at
    // the next step.
    const QDateTime midnight = QDate(2026, 5, 1).startOfDay();
    clock->set(midnight.addMSecs(-300));
    const auto subscription = container->listen(reportSummaryProvider, [](const ReportSummary&) {});
    // Every list read first, so that nothing but the day can gather the figures again.
    settled(allCasesProvider);
    settled(allClientsProvider);
    settled(allSessionsProvider);
    settled(allTasksProvider);
    settled(allExpensesProvider);
    settled(allPaymentsProvider);
    container->flush();
    // Before the clock moves, the summary is dated by the start time itself.
    ASSERT_EQ(container->read(reportSummaryProvider).now, midnight.addMSecs(-300));
    // Only the clock moves, to one millisecond past midnight; no list changes, so a new date on
    // the summary can only come from the turn of the day.
    clock->set(midnight.addMSecs(1));
    EXPECT_TRUE(test::spinUntil([&] { return container->read(reportSummaryProvider).now == midnight.addMSecs(1); }));
}

} // namespace
} // namespace bervasto
