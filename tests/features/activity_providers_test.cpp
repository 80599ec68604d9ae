// The providers of sessions, tasks, expenses, documents, payments, police reports and process
// servers in one container wired as start-up wires it: each list follows the writes of its
// controller.

#include "features/documents/application/documents_controller.h"
#include "features/documents/application/documents_providers.h"
#include "features/expenses/application/expenses_controller.h"
#include "features/expenses/application/expenses_providers.h"
#include "features/payments/application/payments_controller.h"
#include "features/payments/application/payments_providers.h"
#include "features/police_reports/application/police_reports_controller.h"
#include "features/police_reports/application/police_reports_providers.h"
#include "features/process_servers/application/process_servers_controller.h"
#include "features/process_servers/application/process_servers_providers.h"
#include "features/sessions/application/sessions_controller.h"
#include "features/sessions/application/sessions_providers.h"
#include "features/tasks/application/tasks_controller.h"
#include "features/tasks/application/tasks_providers.h"

#include "feature_test_support.h"

#include <gtest/gtest.h>

namespace bervasto {
namespace {

using test::localTime;

// The one case id used both by the per-case providers and by the records the list types make, so
// each new record falls inside the list being watched.
const QString kCase = QStringLiteral("case-1");

// A list provider, the providers it is built over, a record it lists and how it is added.
template <auto& list, auto& repository, auto& controller> struct Listed {
    // A list type that watches a per-case list declares its own static provider(), which hides
    // this one. P::provider() then resolves to that provider, and the first template argument goes
    // unused.
    static const auto& provider() { return list; }
    static const auto& repositoryProvider() { return repository; }
    static const auto& controllerProvider() { return controller; }
    // Reads the controller from the container and returns its write as a task for the caller to
    // await. DocumentsByCase hides this because its controller's add also takes the file's bytes.
    template <typename R> static QCoro::Task<void> add(di::ProviderContainer& c, const R& r)
    {
        return c.read(controller)->add(r);
    }
};

struct AllSessions : Listed<allSessionsProvider, sessionsRepositoryProvider, sessionsControllerProvider> {
    static Session make() { return Session::create(kCase, localTime(2024, 1, 1, 9, 0)); }
};
// Shares AllSessions' providers and record but replaces the watched list with the one for kCase.
struct SessionsByCase : Listed<allSessionsProvider, sessionsRepositoryProvider, sessionsControllerProvider> {
    static auto provider() { return sessionsByCaseProvider(kCase); }
    static Session make() { return Session::create(kCase, localTime(2024, 1, 1, 9, 0)); }
};
struct AllTasks : Listed<allTasksProvider, tasksRepositoryProvider, tasksControllerProvider> {
    static Task make() { return Task::create(QStringLiteral("t")); }
};
struct StarredTasks : Listed<starredTasksProvider, tasksRepositoryProvider, tasksControllerProvider> {
    // The record is starred, so it falls inside the starred list.
    static Task make() { return Task::create(QStringLiteral("t")).copyWith({ .isStarred = true }); }
};
struct ExpensesByCase : Listed<allExpensesProvider, expensesRepositoryProvider, expensesControllerProvider> {
    static auto provider() { return expensesByCaseProvider(kCase); }
    static Expense make() { return Expense::create(kCase, 10); }
};
struct AllExpenses : Listed<allExpensesProvider, expensesRepositoryProvider, expensesControllerProvider> {
    static Expense make() { return Expense::create(kCase, 10); }
};
struct DocumentsByCase : Listed<documentsByCaseProvider, documentsRepositoryProvider, documentsControllerProvider> {
    static auto provider() { return documentsByCaseProvider(kCase); }
    static Document make()
    {
        return Document::create(kCase, QStringLiteral("a.pdf"), 3, localTime(2024, 1, 1), std::nullopt);
    }
    static QCoro::Task<void> add(di::ProviderContainer& c, const Document& d)
    {
        return c.read(documentsControllerProvider)->add(d, QByteArrayLiteral("abc"));
    }
};
struct PaymentsByCase : Listed<allPaymentsProvider, paymentsRepositoryProvider, paymentsControllerProvider> {
    static auto provider() { return paymentsByCaseProvider(kCase); }
    static Payment make() { return Payment::create(kCase, 10); }
};
struct AllPayments : Listed<allPaymentsProvider, paymentsRepositoryProvider, paymentsControllerProvider> {
    static Payment make() { return Payment::create(kCase, 10); }
};
struct AllPoliceReports
    : Listed<allPoliceReportsProvider, policeReportsRepositoryProvider, policeReportsControllerProvider> {
    static PoliceReport make() { return PoliceReport::create(QStringLiteral("r")); }
};
struct AllProcessServers
    : Listed<allProcessServersProvider, processServersRepositoryProvider, processServersControllerProvider> {
    static ProcessServer make() { return ProcessServer::create(QStringLiteral("p")); }
};

// Typed over the list types above. eventually reads the provider anew on each spin of
// test::spinUntil, so later states are seen. It holds only once a value exists and the condition
// is true of it.
template <typename P> class ActivityProvidersTest : public test::ProviderTest {
protected:
    template <typename Condition> bool eventually(Condition condition)
    {
        return test::spinUntil([&] {
            const auto state = container->read(P::provider());
            return state.value && condition(*state.value);
        });
    }
};

using Lists = ::testing::Types<AllSessions, SessionsByCase, AllTasks, StarredTasks, ExpensesByCase, AllExpenses,
    DocumentsByCase, PaymentsByCase, AllPayments, AllPoliceReports, AllProcessServers>;
TYPED_TEST_SUITE(ActivityProvidersTest, Lists);

// One write and one removal through the controller must each show in the watched list, which
// starts empty.
TYPED_TEST(ActivityProvidersTest, AListFollowsItsControllersWrites)
{
    const auto repository = this->container->read(TypeParam::repositoryProvider());
    // Reading the repository provider a second time gives the same pointer, so the container
    // builds it once.
    EXPECT_EQ(this->container->read(TypeParam::repositoryProvider()), repository); // built once
    // The controller works over that very repository instance, not one of its own.
    EXPECT_EQ(&this->container->read(TypeParam::controllerProvider())->repository(), repository.get());
    EXPECT_EQ(repository->deviceId(), test::kDevice);
    EXPECT_TRUE(this->settled(TypeParam::provider()).isEmpty());

    const auto record = TypeParam::make();
    test::await(TypeParam::add(*this->container, record));
    // Compared with a one-element list, so the test fails on a duplicate or any extra record as
    // well as on a missing one.
    EXPECT_TRUE(this->eventually([&](const auto& list) { return list == QList { record }; }));

    // Removing by id must take the record out of the list again.
    test::await(this->container->read(TypeParam::controllerProvider())->remove(record.id));
    EXPECT_TRUE(this->eventually([](const auto& list) { return list.isEmpty(); }));
}

} // namespace
} // namespace bervasto
