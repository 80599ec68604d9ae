// Expenses and payments: the lists of a case and of the office, over the same rules.

#include "features/expenses/application/expenses_controller.h"
#include "features/expenses/data/expenses_repository.h"
#include "features/payments/application/payments_controller.h"
#include "features/payments/data/payments_repository.h"

#include "feature_test_support.h"

#include <gtest/gtest.h>

namespace bervasto {
namespace {

using test::localTime;

// create gives a fresh v4 id, the given case and amount, and no date. An expense starts in the
// "other" category, and a negative payment amount is kept as given.
TEST(CaseMoneyTest, CreateGivesAnUndatedRecordOfTheCase)
{
    const Expense e = Expense::create(QStringLiteral("c1"), 120.5);
    EXPECT_TRUE(test::isUuidV4(e.id));
    EXPECT_EQ(e,
        (Expense { .id = e.id, .caseId = QStringLiteral("c1"), .amount = 120.5, .category = ExpenseCategory::other }));
    const Payment p = Payment::create(QStringLiteral("c1"), -20.0);
    EXPECT_TRUE(test::isUuidV4(p.id));
    EXPECT_EQ(p, (Payment { .id = p.id, .caseId = QStringLiteral("c1"), .amount = -20.0 }));
}

// Maps each controller type to its repository, its table, a record factory, and an edit that
// touches neither date nor amount. Only these two specialisations are defined, so the suite can
// run only over these controllers.
template <typename C> struct MoneyOf;
template <> struct MoneyOf<ExpensesController> {
    using Repository = ExpensesRepository;
    static const ExpensesTable& table(const AppDatabase& db) { return db.expenses(); }
    static Expense make(const QString& caseId, double amount, std::optional<QDateTime> date)
    {
        return Expense::create(caseId, amount).copyWith({ .date = std::move(date) });
    }
    // Only the description changes, and every other field, the date included, stays as it was
    // read.
    static Expense edit(const Expense& e) { return e.copyWith({ .description = QStringLiteral("بعد التعديل") }); }
};
template <> struct MoneyOf<PaymentsController> {
    using Repository = PaymentsRepository;
    static const PaymentsTable& table(const AppDatabase& db) { return db.payments(); }
    static Payment make(const QString& caseId, double amount, std::optional<QDateTime> date)
    {
        return Payment::create(caseId, amount).copyWith({ .date = std::move(date) });
    }
    static Payment edit(const Payment& p) { return p.copyWith({ .note = QStringLiteral("بعد التعديل") }); }
};

template <typename C> class CaseMoneyTest : public test::FeatureTest {
protected:
    using M = MoneyOf<C>;
    void SetUp() override
    {
        FeatureTest::SetUp();
        repo = make<typename M::Repository>();
        controller = std::make_shared<C>(repo);
    }
    // The write is awaited before the record is returned, so any read that follows sees it.
    auto add(const QString& caseId, double amount, std::optional<QDateTime> date = {}) const
    {
        auto r = M::make(caseId, amount, std::move(date));
        test::await(controller->add(r));
        return r;
    }
    // Keeps the list's order, so a test can check the order the repository gave.
    template <typename L> static QList<double> amounts(const L& list)
    {
        QList<double> out;
        for (const auto& r : list)
            out.append(r.amount);
        return out;
    }

    std::shared_ptr<typename M::Repository> repo;
    std::shared_ptr<C> controller;
};

using Controllers = ::testing::Types<ExpensesController, PaymentsController>;
TYPED_TEST_SUITE(CaseMoneyTest, Controllers);

// c1 gets 1 and 3 undated, 2 dated 5 January 2024, 4 dated 1 June 2024, and 6 dated 2025, which is
// then removed. c2 gets 5. The expected c1 list is 4, 2 and then {1, 3} in any order, with neither
// 6 nor 5 in it.
TYPED_TEST(CaseMoneyTest, ACaseListsNewestFirstWithTheUndatedLast)
{
    this->add(QStringLiteral("c1"), 1, std::nullopt);
    this->add(QStringLiteral("c1"), 2, localTime(2024, 1, 5));
    this->add(QStringLiteral("c1"), 3, std::nullopt);
    this->add(QStringLiteral("c1"), 4, localTime(2024, 6, 1));
    this->add(QStringLiteral("c2"), 5, localTime(2024, 7, 1));
    const auto gone = this->add(QStringLiteral("c1"), 6, localTime(2025, 1, 1));
    test::await(this->controller->remove(gone.id));

    // test::firstValue takes the first list the watch emits.
    const QList<double> listed = this->amounts(test::firstValue(this->repo->watchByCase(QStringLiteral("c1"))));
    ASSERT_EQ(listed.size(), 4);
    EXPECT_EQ(listed.mid(0, 2), (QList<double> { 4, 2 }));
    // The undated ones follow in the database's own order.
    EXPECT_EQ(QSet<double>(listed.begin() + 2, listed.end()), (QSet<double> { 1, 3 }));
    EXPECT_EQ(this->amounts(test::firstValue(this->repo->watchByCase(QStringLiteral("c2")))), QList<double> { 5 });
}

// Records of a case id that exists nowhere, and records with a zero amount, still appear. Only the
// removed 99 goes. Checking the size as well as the set catches a record listed twice.
TYPED_TEST(CaseMoneyTest, TheOfficeListHoldsEveryLiveRecordWhateverItsCase)
{
    this->add(QStringLiteral("c1"), 10, localTime(2024, 1, 5));
    this->add(QStringLiteral("a deleted case"), 0, std::nullopt);
    this->add(QStringLiteral("c2"), -20.25, std::nullopt);
    const auto gone = this->add(QStringLiteral("c1"), 99);
    test::await(this->controller->remove(gone.id));

    const QList<double> all = this->amounts(test::firstValue(this->repo->watchAll()));
    EXPECT_EQ(QSet<double>(all.begin(), all.end()), (QSet<double> { 10, 0, -20.25 }));
    EXPECT_EQ(all.size(), 3);
}

// Saving a record read back from the repository must not lose a date that was written directly
// into its row.
TYPED_TEST(CaseMoneyTest, ADateFromAPeerSurvivesAnEditHere)
{
    const auto r = this->add(QStringLiteral("c1"), 10);
    const QDateTime peerDate = localTime(2023, 11, 2, 14, 0);
    // The UPDATE has no WHERE, but r is the only row in the table, so only r gets the date, stored
    // as seconds since the epoch.
    this->direct(QStringLiteral("UPDATE \"%1\" SET \"date\" = ?")
                     .arg(MoneyOf<TypeParam>::table(*this->database).actualTableName()),
        { SqlValue(peerDate.toSecsSinceEpoch()) });
    const auto read = test::firstValue(this->repo->watchByCase(QStringLiteral("c1"))).value(0);

    // add is given a record that already exists, and the test then checks what it left in that
    // row.
    test::await(this->controller->add(MoneyOf<TypeParam>::edit(read)));

    EXPECT_EQ(this->rowOf(MoneyOf<TypeParam>::table(*this->database), r.id)->date, peerDate);
}

} // namespace
} // namespace bervasto
