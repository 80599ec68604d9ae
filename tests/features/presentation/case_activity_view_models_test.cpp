// The case detail screen's view models: the session sheet's reminder lead, the expense and payment
// sheets' amounts, the fee lines and the delete question, over a real encrypted database where
// they store.

#include "core/notifications/reminder_leads.h"
#include "core/util/formats.h"
#include "features/cases/application/cases_controller.h"
#include "features/cases/application/cases_providers.h"
#include "features/cases/presentation/case_detail.h"
#include "features/expenses/application/expenses_controller.h"
#include "features/expenses/application/expenses_providers.h"
#include "features/expenses/presentation/expense_editor.h"
#include "features/payments/application/payments_controller.h"
#include "features/payments/application/payments_providers.h"
#include "features/payments/presentation/payment_editor.h"
#include "features/payments/presentation/payments_qml.h"
#include "features/sessions/application/sessions_controller.h"
#include "features/sessions/application/sessions_providers.h"
#include "features/sessions/presentation/session_editor.h"

#include "feature_test_support.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cmath>
#include <limits>

namespace bervasto {
namespace {

// The values of the drop-down's choices, in order.
QList<qint64> valuesOf(const QVariantList& options)
{
    // Each entry is read back as a Choice and its value is cast to qint64, so the result compares
    // directly with kListed and with the qint64 leads in the rows below.
    QList<qint64> out;
    for (const QVariant& o : options)
        out.append(qint64(o.value<Choice>().value));
    return out;
}

// Returns the label of the first choice whose value matches. It returns an empty string when none
// matches, so a missing extra choice fails the label checks instead of crashing them.
QString labelOf(const QVariantList& options, qint64 value)
{
    for (const QVariant& o : options)
        if (qint64(o.value<Choice>().value) == value)
            return o.value<Choice>().label;
    return {};
}

// The reminder leads, in minutes, that the session sheet offers before any extra or custom choice,
// in their shown order. A stored lead in this list adds no extra choice; the "none" row uses -1.
const QList<qint64> kListed { -1, 0, 10, 30, 60, 1440, 2880, 4320 };

// One case for sessionLeadOptions: the stored lead, and whether it must show up as an extra choice
// because kListed does not hold it.
struct LeadRow {
    const char* name;
    qint64 lead;
    bool extra;
};

class SessionLeadOptionsTest : public ::testing::TestWithParam<LeadRow> { };

// The expected list is built as kListed, then the stored lead if it is extra, then
// kCustomLeadChoice last. For example, lead 45 expects -1, 0, 10, 30, 60, 1440, 2880, 4320, 45 and
// then the custom value.
TEST_P(SessionLeadOptionsTest, ListThenExtraThenCustom)
{
    const LeadRow& row = GetParam();
    const QVariantList options = sessionLeadOptions(row.lead);
    QList<qint64> expected = kListed;
    if (row.extra)
        expected.append(row.lead);
    expected.append(kCustomLeadChoice);
    EXPECT_EQ(valuesOf(options), expected);
    EXPECT_EQ(labelOf(options, kCustomLeadChoice), QStringLiteral("مخصص…"));
    if (row.extra) {
        // An extra choice carries the same label reminderLeadLabel gives that lead elsewhere, not
        // a raw number.
        EXPECT_EQ(labelOf(options, row.lead), reminderLeadLabel(int(row.lead)));
    }
}

// Leads 1440 and -1 are already listed, so they add nothing. Leads 45, 120 and 5760 (four days,
// past the largest listed 4320) each become one extra choice. The lambda turns each row's name
// into the gtest case name.
INSTANTIATE_TEST_SUITE_P(Rows, SessionLeadOptionsTest,
    ::testing::Values(LeadRow { "listedDay", 1440, false }, LeadRow { "none", -1, false },
        LeadRow { "stored45", 45, true }, LeadRow { "custom120", 120, true }, LeadRow { "fourDays", 5760, true }),
    [](const auto& info) { return std::string(info.param.name); });

// One typed custom lead: the text, the unit in minutes per step, and the expected total in
// minutes, or nullopt when the input is rejected.
struct CustomRow {
    const char* name;
    QString text;
    int unit;
    std::optional<int> minutes;
};

class CustomLeadTest : public ::testing::TestWithParam<CustomRow> { };

TEST_P(CustomLeadTest, OnlyWholeValuesAboveZeroThatFit)
{
    // customLeadMinutes multiplies the whole number typed by the unit. The rows fix which inputs
    // are refused rather than rounded or wrapped.
    EXPECT_EQ(customLeadMinutes(GetParam().text, GetParam().unit), GetParam().minutes);
}

// For example, 2 × 60 gives 120, and " +90 " is trimmed and its plus sign accepted. Empty text,
// zero, negatives, letters, Arabic-Indic digits and fractions give nullopt. Overflow is caught
// twice: 20 digits do not fit int64, and 2147483647 × 1440 does not fit the int result. 1491308 ×
// 1440 = 2147483520 still fits under 2147483647, while 1491309 days would not. Unit 7 is refused.
INSTANTIATE_TEST_SUITE_P(Rows, CustomLeadTest,
    ::testing::Values(CustomRow { "twoHours", QStringLiteral("2"), 60, 120 },
        CustomRow { "oneDay", QStringLiteral("1"), 1440, 1440 },
        CustomRow { "blanksAndSign", QStringLiteral(" +90 "), 1, 90 },
        CustomRow { "empty", QString(), 1440, std::nullopt },
        CustomRow { "zero", QStringLiteral("0"), 60, std::nullopt },
        CustomRow { "negative", QStringLiteral("-5"), 1, std::nullopt },
        CustomRow { "text", QStringLiteral("abc"), 1, std::nullopt },
        CustomRow { "arabicIndicDigits", QStringLiteral("٢"), 60, std::nullopt },
        CustomRow { "fraction", QStringLiteral("1.5"), 60, std::nullopt },
        CustomRow { "overflowsInt64", QStringLiteral("99999999999999999999"), 1, std::nullopt },
        CustomRow { "overflowsTimesUnit", QStringLiteral("2147483647"), 1440, std::nullopt },
        CustomRow { "largestThatFits", QStringLiteral("1491308"), 1440, 1491308 * 1440 },
        CustomRow { "unknownUnit", QStringLiteral("2"), 7, std::nullopt }),
    [](const auto& info) { return std::string(info.param.name); });

// The same text is checked against both sheets, which accept different ranges.
struct AmountRow {
    const char* name;
    QString text;
    std::optional<double> expense; // what the expense sheet stores (above 0 only)
    bool payment; // whether the payment sheet stores it
};

class SheetAmountTest : public ::testing::TestWithParam<AmountRow> { };

TEST_P(SheetAmountTest, FiniteDecimalsOnly)
{
    // expenseAmountOf needs a finite decimal above zero. parseAmount only needs a finite decimal,
    // so "0" and "-50" pass for payments but not for expenses.
    const AmountRow& row = GetParam();
    ExpenseForm form;
    form.amount = row.text;
    EXPECT_EQ(expenseAmountOf(form), row.expense);
    EXPECT_EQ(parseAmount(row.text).has_value(), row.payment);
}

// Both sheets refuse "inf", "nan", and "1e999" (too large for a double), as well as Arabic-Indic
// digits, empty text and blanks. Blanks around a number are trimmed before parsing.
INSTANTIATE_TEST_SUITE_P(Rows, SheetAmountTest,
    ::testing::Values(AmountRow { "decimal", QStringLiteral("1250.5"), 1250.5, true },
        AmountRow { "blanksAround", QStringLiteral(" 25.5 "), 25.5, true },
        AmountRow { "inf", QStringLiteral("inf"), std::nullopt, false },
        AmountRow { "nan", QStringLiteral("nan"), std::nullopt, false },
        AmountRow { "arabicIndic", QStringLiteral("٢٥"), std::nullopt, false },
        AmountRow { "empty", QString(), std::nullopt, false },
        AmountRow { "blanks", QStringLiteral("   "), std::nullopt, false },
        AmountRow { "overflow", QStringLiteral("1e999"), std::nullopt, false },
        AmountRow { "zero", QStringLiteral("0"), std::nullopt, true },
        AmountRow { "negative", QStringLiteral("-50"), std::nullopt, true }),
    [](const auto& info) { return std::string(info.param.name); });

// Expected lines use FeeLines' own field order. In these rows the first flag is set exactly when a
// fee exists, and the second only when money is still owed.
struct FeeRow {
    const char* name;
    std::optional<double> fee;
    QList<double> payments;
    FeeLines lines;
};

class FeeLinesTest : public ::testing::TestWithParam<FeeRow> { };

TEST_P(FeeLinesTest, RemainingAndItsColour)
{
    const FeeRow& row = GetParam();
    // feeLinesOf takes the total collected, not the payment list, so the payments are summed here
    // first.
    double collected = 0;
    for (double amount : row.payments)
        collected += amount;
    EXPECT_EQ(feeLinesOf(row.fee, collected), row.lines);
}

// paidInFull: 400 + 600 leaves 0, and the owed flag stays clear. overpaid: 1250.5 collected leaves
// -250.50, shown negative and not flagged. centDue: 999.99 leaves 0.01, and the flag is set.
// Without a fee, the fee reads as a dash and the remaining text is empty, even after 300 was paid.
// Whole amounts show no decimals; fractional ones show two, all in Arabic-Indic digits with the
// currency suffix.
INSTANTIATE_TEST_SUITE_P(Rows, FeeLinesTest,
    ::testing::Values(FeeRow { "paidInFull", 1000, { 400, 600 }, { "١٠٠٠ ج.م", "١٠٠٠ ج.م", true, "٠ ج.م", false } },
        FeeRow { "overpaid", 1000, { 1250.5 }, { "١٠٠٠ ج.م", "١٢٥٠.٥٠ ج.م", true, "-٢٥٠.٥٠ ج.م", false } },
        FeeRow { "centDue", 1000, { 999.99 }, { "١٠٠٠ ج.م", "٩٩٩.٩٩ ج.م", true, "٠.٠١ ج.م", true } },
        FeeRow { "noFee", std::nullopt, {}, { "—", "٠ ج.م", false, QString(), false } },
        FeeRow { "noFeeWithPayments", std::nullopt, { 300 }, { "—", "٣٠٠ ج.م", false, QString(), false } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlainAmountText, WholeWithoutPointOthersShortest)
{
    const std::pair<double, QString> rows[] { { 1500.0, QStringLiteral("1500") },
        { 1500.25, QStringLiteral("1500.25") }, { 0.1, QStringLiteral("0.1") }, { -20.0, QStringLiteral("-20") },
        { 150.5, QStringLiteral("150.5") }, { 0.0, QStringLiteral("0") } };
    // Each text must parse back to exactly the same double. This way an editor that shows
    // plainAmountText and saves the text unchanged stores the same amount, 0.1 included.
    for (const auto& [amount, text] : rows) {
        EXPECT_EQ(plainAmountText(amount), text) << amount;
        EXPECT_EQ(parseAmount(plainAmountText(amount)), amount) << amount;
    }
}

TEST(CaseDeleteMessage, CountsTheLinkedItems)
{
    // With no linked items only the warning that the delete cannot be undone is shown. With a
    // count, a sentence carrying that count in Arabic-Indic digits comes before the same warning.
    EXPECT_EQ(caseDeleteMessage(0), QStringLiteral("لا يمكن التراجع عن هذا الإجراء."));
    EXPECT_EQ(caseDeleteMessage(3),
        QStringLiteral(
            "للدعوى ٣ عنصر مرتبط (جلسات ومصاريف وأتعاب ومستندات) ستبقى محفوظة. لا يمكن التراجع عن هذا الإجراء."));
}

TEST(CaseDetailView, ClientOpponentAndDetails)
{
    // The client id "gone" matches no client in the list passed in, so the client name falls back
    // to a dash. With no fee, feeValue is an invalid QVariant. The only detail row left is the
    // client role, which always has a value.
    const LegalCase fresh = LegalCase::create().copyWith({ .clientId = QStringLiteral("gone") });
    const CaseDetailView view = caseDetailView(fresh, { Client::create(QStringLiteral("سامي")) });
    EXPECT_EQ(view.title, QStringLiteral("دعوى"));
    EXPECT_EQ(view.clientName, QStringLiteral("—"));
    EXPECT_EQ(view.opponentName, QString());
    EXPECT_FALSE(view.feeValue().isValid());
    EXPECT_EQ(view.details, (QList<CaseDetailField> { { QStringLiteral("صفة الموكل"), QStringLiteral("مدعي") } }));

    Client client = Client::create(QStringLiteral("سامي"));
    // With every field filled, the case number appears only in the title and the opponent name
    // only in its own field. The details list holds client role, file number, subject and opponent
    // role, in that order.
    const LegalCase full = fresh.copyWith({ .fileNumber = QStringLiteral("F 12"),
        .caseNumber = QStringLiteral("45"),
        .subject = QStringLiteral("إيجار"),
        .clientId = client.id,
        .opponentName = QStringLiteral("خالد"),
        .opponentRole = QStringLiteral("مستأجر"),
        .feeAmount = 1500.0 });
    const CaseDetailView shown = caseDetailView(full, { client });
    EXPECT_EQ(shown.title, QStringLiteral("دعوى ٤٥"));
    EXPECT_EQ(shown.clientName, QStringLiteral("سامي"));
    EXPECT_EQ(shown.opponentName, QStringLiteral("خالد"));
    EXPECT_EQ(shown.feeValue().toDouble(), 1500.0);
    QStringList labels;
    for (const QVariant& d : shown.detailList())
        labels.append(d.value<CaseDetailField>().label + u'=' + d.value<CaseDetailField>().value);
    EXPECT_EQ(labels,
        (QStringList { QStringLiteral("صفة الموكل=مدعي"), QStringLiteral("رقم الملف=F 12"),
            QStringLiteral("الموضوع=إيجار"), QStringLiteral("صفة الخصم=مستأجر") }));
}

class CaseSheetEditorTest : public test::ProviderTest {
protected:
    // Stops spinning on either a load or a load error, but reports success only for a load.
    template <typename E> bool waitLoaded(E& editor)
    {
        return test::spinUntil([&] { return editor.loaded() || !editor.loadError().isEmpty(); }) && editor.loaded();
    }
    template <typename E> bool saveAndWait(E& editor)
    {
        // Both spies are attached before save() so an immediate emission is not missed. Success
        // means exactly one saved and no wait timeout.
        QSignalSpy saved(&editor, &RecordEditor::saved);
        QSignalSpy failed(&editor, &RecordEditor::saveFailed);
        editor.save();
        return test::spinUntil([&] { return saved.count() + failed.count() > 0; }) && saved.count() == 1;
    }
    template <typename E> bool removeAndWait(E& editor)
    {
        // Reports only whether removed was seen. A removeFailed signal just lets the wait run out.
        QSignalSpy removed(&editor, &RecordEditor::removed);
        editor.remove();
        return test::spinUntil([&] { return removed.count() > 0; });
    }
    // Adds a session for "case-1" at 09:30 local on 10 March 2026 with the given lead. It waits
    // for the controller's add so an editor can open the session right away.
    Session storedSession(std::optional<qint64> lead)
    {
        Session s = Session::create(QStringLiteral("case-1"), test::localTime(2026, 3, 10, 9, 30));
        s.reminderMinutesBefore = lead;
        s.purpose = QStringLiteral("مرافعة");
        test::await(container->read(sessionsControllerProvider)->add(s));
        return s;
    }
    std::optional<Session> sessionById(const QString& id)
    {
        return test::await(container->read(sessionsRepositoryProvider)->byId(id));
    }
};

// A lead that no choice holds is offered as an extra choice and kept by a save that does not
// touch it; an absent one opens as a day before and is stored as such.
TEST_F(CaseSheetEditorTest, StoredLeadsAreKeptAcrossASave)
{
    // The cases are: 45 is unlisted and kept as an extra choice, 4320 is listed, an absent lead
    // opens as 1440 and is saved as 1440, and -1 is kept.
    for (const auto& [stored, expected] :
        { std::pair<std::optional<qint64>, qint64> { 45, 45 }, { 4320, 4320 }, { std::nullopt, 1440 }, { -1, -1 } }) {
        const Session s = storedSession(stored);
        SessionEditor editor(*container);
        editor.open(s.id);
        ASSERT_TRUE(waitLoaded(editor));
        EXPECT_EQ(editor.reminderLead(), expected);
        EXPECT_EQ(valuesOf(editor.reminderOptions()).contains(expected), true);
        // Only the purpose is edited, padded with blanks. This shows the save trims it while the
        // untouched lead and date come through unchanged.
        editor.setField(&SessionForm::purpose, QStringLiteral(" حكم "));
        ASSERT_TRUE(saveAndWait(editor));
        const auto after = sessionById(s.id);
        ASSERT_TRUE(after);
        EXPECT_EQ(after->reminderMinutesBefore, expected);
        EXPECT_EQ(after->purpose, QStringLiteral("حكم"));
        EXPECT_EQ(after->date, s.date);
    }
}

TEST_F(CaseSheetEditorTest, CustomLeadIsLabelledAndKept)
{
    const Session s = storedSession(1440);
    {
        SessionEditor editor(*container);
        editor.open(s.id);
        ASSERT_TRUE(waitLoaded(editor));
        // Wrong input changes nothing.
        for (const char* bad : { "", "0", "-3", "abc", "٢" })
            EXPECT_FALSE(editor.applyCustomLead(QString::fromUtf8(bad), 60)) << bad;
        // All five bad inputs returned false and left the loaded lead of 1440 in place.
        EXPECT_EQ(editor.reminderLead(), 1440);
        // A custom day is a listed choice: no extra one.
        ASSERT_TRUE(editor.applyCustomLead(QStringLiteral("1"), 1440));
        // 1 × 1440 gives 1440, which is already listed, so the options stay kListed plus the
        // custom choice, nine in all.
        EXPECT_EQ(valuesOf(editor.reminderOptions()).size(), kListed.size() + 1);
        ASSERT_TRUE(editor.applyCustomLead(QStringLiteral("2"), 60));
        // 2 × 60 gives 120. Being unlisted, it becomes the lead and an extra choice with the usual
        // label.
        EXPECT_EQ(editor.reminderLead(), 120);
        EXPECT_EQ(labelOf(editor.reminderOptions(), 120), reminderLeadLabel(120));
        // The custom choice itself is never a lead.
        editor.setReminderLead(kCustomLeadChoice);
        // Picking the custom choice's value does not replace the current lead.
        EXPECT_EQ(editor.reminderLead(), 120);
        ASSERT_TRUE(saveAndWait(editor));
    }
    // The editor's scope has ended, so this reads what was stored. A fresh editor must offer 120
    // again as an extra choice.
    EXPECT_EQ(sessionById(s.id)->reminderMinutesBefore, 120);
    SessionEditor again(*container);
    again.open(s.id);
    ASSERT_TRUE(waitLoaded(again));
    EXPECT_EQ(again.reminderLead(), 120);
    EXPECT_EQ(labelOf(again.reminderOptions(), 120), reminderLeadLabel(120));
}

// The sheet writes the lead as a QML number: whole minutes pass, anything a 64-bit lead cannot
// hold changes nothing.
TEST_F(CaseSheetEditorTest, LeadWrittenAsANumber)
{
    // An empty id opens a new session, loaded at once without waiting, with the default lead of
    // 1440.
    SessionEditor editor(*container);
    editor.open(QString());
    ASSERT_TRUE(editor.loaded());
    const double inf = std::numeric_limits<double>::infinity();
    // QML writes the lead as a double. The property write is accepted, but fractions, NaN, both
    // infinities, 2^63 (one past the qint64 maximum) and 1e300 leave the lead at 1440.
    for (const double bad : { 1.5, -0.25, std::nan(""), inf, -inf, 9223372036854775808.0, 1e300 }) {
        EXPECT_TRUE(editor.setProperty("reminderLead", bad)) << bad;
        EXPECT_EQ(editor.reminderLead(), 1440) << bad;
    }
    // These doubles hold whole values exactly: -2^63 is the qint64 minimum and 2^62 is in range.
    // Reading the property back as a double gives the same number.
    for (const auto& [number, lead] : { std::pair<double, qint64> { 120.0, 120 }, { -1.0, -1 },
             { -9223372036854775808.0, std::numeric_limits<qint64>::min() },
             { 4611686018427387904.0, qint64(1) << 62 } }) {
        EXPECT_TRUE(editor.setProperty("reminderLead", number)) << number;
        EXPECT_EQ(editor.reminderLead(), lead) << number;
        EXPECT_EQ(editor.property("reminderLead").toDouble(), number);
    }
}

TEST_F(CaseSheetEditorTest, NewSessionDateTimeAndNextDay)
{
    SessionEditor editor(*container);
    // The case id is set before open so the new session belongs to "case-9".
    editor.setCaseId(QStringLiteral("case-9"));
    editor.open(QString());
    ASSERT_TRUE(editor.loaded());
    EXPECT_EQ(editor.reminderLead(), 1440);
    editor.setDay(2026, 5, 4);
    editor.setTime(13, 45);
    // 30 February does not exist, so the date stays 4 May and the time stays 13:45 from the calls
    // before.
    editor.setDay(2026, 2, 30); // no such day: ignored
    editor.setNextDay(2026, 6, 1);
    // A purpose of only blanks is stored as absent, not as an empty string.
    editor.setField(&SessionForm::purpose, QStringLiteral("   "));
    ASSERT_TRUE(saveAndWait(editor));
    const auto sessions = settled(sessionsByCaseProvider(QStringLiteral("case-9")));
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_EQ(sessions[0].date, test::localTime(2026, 5, 4, 13, 45));
    // Setting only a next day gives local midnight of that day.
    EXPECT_EQ(sessions[0].nextDate, test::localTime(2026, 6, 1));
    EXPECT_EQ(sessions[0].decision, SessionDecision::none);
    EXPECT_EQ(sessions[0].purpose, std::nullopt);
    EXPECT_EQ(sessions[0].reminderMinutesBefore, 1440);

    SessionEditor existing(*container);
    existing.open(sessions[0].id);
    ASSERT_TRUE(waitLoaded(existing));
    ASSERT_TRUE(removeAndWait(existing));
    // The case's session list is polled until it is loaded and empty, since it need not be
    // refreshed the moment removed fires.
    EXPECT_TRUE(test::spinUntil([&] {
        const auto state = container->read(sessionsByCaseProvider(QStringLiteral("case-9")));
        return state.value && state.value->isEmpty();
    }));
}

TEST_F(CaseSheetEditorTest, ExpenseSavesOnlyAnAmountAboveZero)
{
    ExpenseEditor editor(*container);
    editor.setCaseId(QStringLiteral("case-1"));
    editor.open(QString());
    QSignalSpy saved(&editor, &RecordEditor::saved);
    // Each bad amount makes save() return without entering the saving state, so no store is
    // attempted.
    for (const char* bad : { "", "0", "-4", "inf", "nan", "٢٥", "abc" }) {
        editor.setField(&ExpenseForm::amount, QString::fromUtf8(bad));
        editor.save();
        EXPECT_FALSE(editor.saving()) << bad;
    }
    EXPECT_EQ(saved.count(), 0);
    // The blanks around the amount are trimmed. A blank description is stored as absent, and the
    // untouched category stays other.
    editor.setField(&ExpenseForm::amount, QStringLiteral(" 1250.5 "));
    editor.setField(&ExpenseForm::description, QStringLiteral("   "));
    ASSERT_TRUE(saveAndWait(editor));
    const auto expenses = settled(expensesByCaseProvider(QStringLiteral("case-1")));
    ASSERT_EQ(expenses.size(), 1);
    EXPECT_EQ(expenses[0].amount, 1250.5);
    EXPECT_EQ(expenses[0].category, ExpenseCategory::other);
    EXPECT_EQ(expenses[0].description, std::nullopt);

    // An expense that came with a date keeps it through an edit; the form shows its amount plain.
    const Expense dated = expenses[0].copyWith({ .date = test::localTime(2025, 1, 2) });
    // The copy keeps the same id, so this add stores the dated expense used for the edit below.
    test::await(container->read(expensesControllerProvider)->add(dated));
    ExpenseEditor edit(*container);
    edit.open(dated.id);
    ASSERT_TRUE(waitLoaded(edit));
    // The form shows the stored 1250.5 through plain formatting, without a currency or grouping.
    EXPECT_EQ(edit.form().amount, QStringLiteral("1250.5"));
    edit.setField(&ExpenseForm::category, int(ExpenseCategory::expert));
    ASSERT_TRUE(saveAndWait(edit));
    const auto after = test::await(container->read(expensesRepositoryProvider)->byId(dated.id));
    // Only the category was changed, and the date the expense came with survives the save.
    EXPECT_EQ(after->date, dated.date);
    EXPECT_EQ(after->category, ExpenseCategory::expert);
}

TEST_F(CaseSheetEditorTest, PaymentTakesAnyNumberAndItsDay)
{
    PaymentEditor editor(*container);
    editor.setCaseId(QStringLiteral("case-1"));
    editor.open(QString());
    QSignalSpy saved(&editor, &RecordEditor::saved);
    // Only texts that are not finite decimals are refused here. Zero and negatives are valid
    // payments.
    for (const char* bad : { "", "  ", "abc", "٢٥", "inf" }) {
        editor.setField(&PaymentForm::amount, QString::fromUtf8(bad));
        editor.save();
    }
    EXPECT_EQ(saved.count(), 0);
    // -50 is saved as entered. setDay stores local midnight of that day, and the note is trimmed.
    editor.setField(&PaymentForm::amount, QStringLiteral("-50"));
    editor.setDay(2026, 4, 9);
    editor.setField(&PaymentForm::note, QStringLiteral(" مقدم "));
    ASSERT_TRUE(saveAndWait(editor));
    const auto payments = settled(paymentsByCaseProvider(QStringLiteral("case-1")));
    ASSERT_EQ(payments.size(), 1);
    EXPECT_EQ(payments[0].amount, -50.0);
    EXPECT_EQ(payments[0].date, test::localTime(2026, 4, 9));
    EXPECT_EQ(payments[0].note, QStringLiteral("مقدم"));
    // The detail line joins the medium date and the note with a bullet separator. With neither
    // present it is empty.
    EXPECT_EQ(paymentDetailText(payments[0].date, payments[0].note),
        ArabicDateFormatter().mediumDate(QDate(2026, 4, 9)) + QStringLiteral(" • مقدم"));
    EXPECT_EQ(paymentDetailText(std::nullopt, std::nullopt), QString());
}

// A store that fails leaves the form as it was, with save possible again; so does a failing delete.
TEST_F(CaseSheetEditorTest, FailedStoreOrDeleteLeavesTheSheetAsItWas)
{
    const Session s = storedSession(45);
    SessionEditor editor(*container);
    editor.open(s.id);
    ASSERT_TRUE(waitLoaded(editor));
    editor.setField(&SessionForm::notes, QStringLiteral("ملاحظة"));
    // The session was loaded before the database closes, so only the store fails.
    test::await(database->close());
    QSignalSpy failed(&editor, &RecordEditor::saveFailed);
    QSignalSpy removeFailed(&editor, &RecordEditor::removeFailed);
    editor.save();
    // save() enters the saving state at once, before the store finishes.
    EXPECT_TRUE(editor.saving());
    editor.save(); // ignored while the first store runs
    editor.remove(); // so is a delete
    ASSERT_TRUE(test::spinUntil([&] { return failed.count() > 0; }));
    // Exactly one failure shows the second save did not start another store, and no removeFailed
    // shows the delete was not tried.
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(removeFailed.count(), 0);
    EXPECT_FALSE(editor.saving());
    // The failed store leaves the edited note and the lead of 45 in the form.
    EXPECT_EQ(editor.form().notes, QStringLiteral("ملاحظة"));
    EXPECT_EQ(editor.reminderLead(), 45);
    // Once saving is over a delete runs, fails against the closed database and emits removeFailed.
    editor.remove();
    ASSERT_TRUE(test::spinUntil([&] { return removeFailed.count() > 0; }));
    EXPECT_FALSE(editor.saving());
}

TEST_F(CaseSheetEditorTest, FeeTextSetsOrClearsTheFee)
{
    const LegalCase c = LegalCase::create().copyWith({ .feeAmount = 1500.25 });
    test::await(container->read(casesControllerProvider)->add(c));
    ASSERT_EQ(settled(caseByIdProvider(c.id))->feeAmount, 1500.25);
    CaseFeeEditor fee(*container);
    fee.setCaseId(c.id);
    // plainText takes the fee as a QVariant: whole amounts lose the point, and an invalid value
    // gives empty text.
    EXPECT_EQ(fee.plainText(1500.25), QStringLiteral("1500.25"));
    EXPECT_EQ(fee.plainText(1500.0), QStringLiteral("1500"));
    EXPECT_EQ(fee.plainText(QVariant()), QString());
    // No structured binding: clang before 16 cannot capture one in a lambda.
    for (const auto& entry : { std::pair<const char*, std::optional<double>> { "2500", 2500.0 }, { "  ", std::nullopt },
             { "1000", 1000.0 }, { "abc", std::nullopt } }) {
        // Blank text and "abc" both clear the fee instead of leaving the old amount.
        const char* text = entry.first;
        const std::optional<double>& expected = entry.second;
        // A new spy is made on each pass, so each count covers only this pass's store.
        QSignalSpy stored(&fee, &CaseFeeEditor::stored);
        fee.store(QString::fromUtf8(text));
        ASSERT_TRUE(test::spinUntil([&] { return stored.count() > 0; })) << text;
        // The lookup the detail screen shows is read again.
        ASSERT_TRUE(test::spinUntil([&] {
            // The case lookup the detail screen uses must be read again after each store until it
            // shows the expected fee.
            const auto state = container->read(caseByIdProvider(c.id));
            return !state.loading && state.value && *state.value && (*state.value)->feeAmount == expected;
        })) << text;
    }
}

} // namespace
} // namespace bervasto
