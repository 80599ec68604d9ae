// Listeners under nested event loops: a write awaited on a local event loop (as tests, dialogs and
// synchronous waits do) from the test body, from inside a listener, from inside a listener that
// the container's own end-of-turn rebuild calls, and from inside such a rebuild's build. Whatever
// read() shows, the listeners have heard of; over real watched selects of an encrypted database.
#include "core/di/container.h"
#include "core/providers/core_providers.h"
#include "db/db_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace bervasto::di {
namespace {

using test::await;
using test::sampleClient;
using test::spinUntil;

Stream<QList<ClientRow>> liveClients(Ref ref)
{
    const std::shared_ptr<AppDatabase> db = ref.watch(appDatabaseProvider);
    return db->select(db->clients())
        .where(db->clients().isDeleted.equals(false))
        .orderBy({ db->clients().name.asc() })
        .watch();
}

const StreamProvider<QList<ClientRow>> clientsProvider { "clientsProvider", liveClients };

// A stream provider over another one, as a filtered list is: rebuilt by the container whenever
// the list changes, and emitting at once.
Stream<qsizetype> countOf(Ref ref)
{
    const AsyncValue<QList<ClientRow>> clients = ref.watch(clientsProvider);
    return Stream<qsizetype>([clients](const Stream<qsizetype>::DataFn& onData, const Stream<qsizetype>::ErrorFn&) {
        if (clients.value)
            onData(clients.value->size());
        return Subscription();
    });
}
const StreamProvider<qsizetype> clientCountProvider { "clientCountProvider", countOf };

qsizetype countValueOf(Ref ref)
{
    const AsyncValue<QList<ClientRow>> clients = ref.watch(clientsProvider);
    return clients.value ? clients.value->size() : -1;
}
const Provider<qsizetype> clientCountValueProvider { "clientCountValueProvider", countValueOf };

class LoopCounter : public Notifier<int> {
public:
    int build(Ref) override { return 0; }
    void set(int value) { setState(value); }
};
const NotifierProvider<LoopCounter> loopCounterProvider { "loopCounterProvider" };

// Rebuilt by the container at the end of a turn after every change of the counter.
int doubled(Ref ref)
{
    return 2 * ref.watch(loopCounterProvider);
}
const Provider<int> loopDoubledProvider { "loopDoubledProvider", doubled };

// A build that awaits a write on a local loop the first time the counter is 1; its value stays.
std::function<void()> writeInBuild;
int awaitingBuild(Ref ref)
{
    if (ref.watch(loopCounterProvider) == 1 && writeInBuild)
        std::exchange(writeInBuild, nullptr)();
    return 7;
}
const Provider<int> awaitingBuildProvider { "awaitingBuildProvider", awaitingBuild };

// Made of the waiting build and of the list: the list changes while the build waits.
qsizetype sum(Ref ref)
{
    return ref.watch(awaitingBuildProvider) + ref.watch(clientCountValueProvider);
}
const Provider<qsizetype> loopSumProvider { "loopSumProvider", sum };

class NestedLoopTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db = open();
        container.overrideWithValue(appDatabaseProvider, db);
    }

    QCoro::Task<qint64> addClient(int i)
    {
        return db->into(db->clients()).insert(sampleClient(QStringLiteral("c%1").arg(i), QStringLiteral("n%1").arg(i)));
    }

    qsizetype readCount(const StreamProvider<qsizetype>& provider)
    {
        const auto state = container.read(provider);
        return state.value ? *state.value : -1;
    }
    qsizetype readCount(const StreamProvider<QList<ClientRow>>& provider)
    {
        const auto state = container.read(provider);
        return state.value ? state.value->size() : -1;
    }

    std::shared_ptr<AppDatabase> db;
    ProviderContainer container;
};

// Where the write is awaited.
enum class Where { testBody, insideAListener, insideAListenerOfAnEndOfTurnRebuild, insideAnEndOfTurnBuild };

struct NestedCase {
    const char* name;
    Where where;
};

void PrintTo(const NestedCase& c, std::ostream* os)
{
    *os << c.name;
}

class NestedLoopCases : public NestedLoopTest, public ::testing::WithParamInterface<NestedCase> { };

TEST_P(NestedLoopCases, ListenersHearOfEveryValueReadShows)
{
    std::vector<qsizetype> listSizes;
    std::vector<qsizetype> counts;
    std::vector<qsizetype> countValues;
    const Subscription list = container.listen(clientsProvider, [&](const AsyncValue<QList<ClientRow>>& state) {
        if (state.value)
            listSizes.push_back(state.value->size());
    });
    const Subscription count = container.listen(clientCountProvider, [&](const AsyncValue<qsizetype>& state) {
        if (state.value)
            counts.push_back(*state.value);
    });
    const Subscription countValue
        = container.listen(clientCountValueProvider, [&](const qsizetype& value) { countValues.push_back(value); });
    ASSERT_TRUE(spinUntil([&] { return !counts.empty() && counts.back() == 0; }));

    // Once the list shows a write, the listeners of what is made of it have heard of it too: they
    // are checked before anything reads them (a read brings a value up to date itself).
    std::vector<std::string> failures;
    auto check = [&](const std::string& when) {
        const qsizetype shown = readCount(clientsProvider);
        const auto heard = [&](const std::vector<qsizetype>& values) {
            return std::find(values.begin(), values.end(), shown) != values.end();
        };
        // A loaded machine may take a while to deliver; what matters is that nothing is skipped.
        spinUntil([&] { return heard(listSizes) && heard(counts) && heard(countValues); }, 5000);
        if (!heard(listSizes))
            failures.push_back(when + ": the list listener never heard of " + std::to_string(shown));
        if (!heard(counts))
            failures.push_back(when + ": the count listener never heard of " + std::to_string(shown));
        if (!heard(countValues))
            failures.push_back(when + ": the count value listener never heard of " + std::to_string(shown));
        if (readCount(clientCountProvider) != shown || container.read(clientCountValueProvider) != shown)
            failures.push_back(when + ": a read shows another count than the list");
    };
    // Awaits the write, then lets the lists follow it, all on local event loops.
    auto writeAndFollow = [&](int i, const std::string& when) {
        await(addClient(i));
        if (!spinUntil([&] { return readCount(clientsProvider) >= i; }, 5000))
            failures.push_back(when + ": the list never showed the write");
        test::settle(20);
        check(when);
    };
    auto writeOnly = [&](int i) { await(addClient(i)); };

    switch (GetParam().where) {
    case Where::testBody:
        for (int i = 1; i <= 3; ++i)
            writeAndFollow(i, "write " + std::to_string(i));
        break;
    case Where::insideAListener: {
        bool done = false;
        // The list's own listener: the list re-runs once its listeners have had the last result.
        const Subscription nested = container.listen(clientsProvider, [&](const AsyncValue<QList<ClientRow>>& state) {
            if (done || !state.value || state.value->size() != 1)
                return;
            done = true;
            writeOnly(2);
        });
        writeAndFollow(1, "write 1");
        ASSERT_TRUE(spinUntil([&] { return done; }));
        writeAndFollow(3, "write 3, after one inside a listener");
        break;
    }
    case Where::insideAListenerOfAnEndOfTurnRebuild: {
        bool done = false;
        const Subscription nested = container.listen(loopDoubledProvider, [&](const int&) {
            if (done)
                return;
            done = true;
            writeAndFollow(1, "write 1, inside an end-of-turn rebuild's listener");
            writeAndFollow(2, "write 2, inside an end-of-turn rebuild's listener");
        });
        container.notifier(loopCounterProvider).set(1);
        ASSERT_TRUE(spinUntil([&] { return done; }));
        writeAndFollow(3, "write 3");
        break;
    }
    case Where::insideAnEndOfTurnBuild: {
        // The turn's rebuilds wait for the build, then go on: nothing takes the waiting build for a
        // cycle.
        std::vector<qsizetype> sums;
        const Subscription sum
            = container.listen(loopSumProvider, [&](const qsizetype& value) { sums.push_back(value); });
        writeInBuild = [&] {
            writeOnly(1);
            spinUntil([&] { return readCount(clientsProvider) == 1; }, 5000);
        };
        container.notifier(loopCounterProvider).set(1);
        ASSERT_TRUE(spinUntil([&] { return !writeInBuild; }));
        test::settle(20);
        check("write 1, inside an end-of-turn build");
        EXPECT_EQ(container.read(loopSumProvider), 8);
        EXPECT_EQ(sums.back(), 8);
        writeAndFollow(2, "write 2");
        writeAndFollow(3, "write 3");
        break;
    }
    }
    for (const std::string& failure : failures)
        ADD_FAILURE() << failure;
    EXPECT_EQ(readCount(clientCountProvider), 3);
}

INSTANTIATE_TEST_SUITE_P(Writes, NestedLoopCases,
    ::testing::Values(NestedCase { "awaitedInTheTestBody", Where::testBody },
        NestedCase { "awaitedInsideAListener", Where::insideAListener },
        NestedCase { "awaitedInsideAListenerOfAnEndOfTurnRebuild", Where::insideAListenerOfAnEndOfTurnRebuild },
        NestedCase { "awaitedInsideAnEndOfTurnBuild", Where::insideAnEndOfTurnBuild }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace bervasto::di
