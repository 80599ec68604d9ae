#include "bervasto/base/errors.h"
#include "core/di/container.h"
#include "di/test_sources.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QCoreApplication>

#include <map>
#include <string>
#include <vector>

namespace bervasto::di {
namespace {

using test::Gate;
using test::Subject;

// What the providers below report to the test. Reset before every test.
struct Probe {
    std::map<std::string, int> builds;
    std::vector<int> disposed;
    Subject<int> numbers;
    Gate<int> gate;
    int nextResource = 0;
    std::optional<Ref> savedRef;
};
Probe* probe = nullptr;

void built(const std::string& name)
{
    ++probe->builds[name];
}

class Counter : public Notifier<int> {
public:
    int build(Ref) override
    {
        built("counter");
        return 0;
    }
    void set(int value) { setState(value); }
    void increment() { setState(state() + 1); }
};

class Offset : public Notifier<int> {
public:
    int build(Ref) override { return 0; }
    void set(int value) { setState(value); }
};

class Flag : public AsyncNotifier<bool> {
public:
    QCoro::Task<bool> build(Ref) override
    {
        built("flag");
        co_return co_await probe->gate.wait() != 0;
    }
    void set(bool on) { setState(on); }
};

struct Resource {
    int id;
};

// Definitions are constants, initialised before anything runs (constinit checks it).
constinit const NotifierProvider<Counter> counterProvider { "counterProvider" };
const NotifierProvider<Offset> offsetProvider { "offsetProvider" };
const AsyncNotifierProvider<Flag> flagProvider { "flagProvider" };

constinit const Provider<int> sumProvider { "sumProvider", [](Ref ref) {
                                               built("sum");
                                               return ref.watch(counterProvider) + ref.watch(offsetProvider);
                                           } };
const Provider<int> doubledProvider { "doubledProvider", [](Ref ref) {
                                         built("doubled");
                                         return 2 * ref.watch(sumProvider);
                                     } };

// A diamond: counter -> left, right -> bottom.
const Provider<int> leftProvider { "leftProvider", [](Ref ref) { return ref.watch(counterProvider) + 1; } };
const Provider<int> rightProvider { "rightProvider", [](Ref ref) { return ref.watch(counterProvider) * 10; } };
const Provider<int> bottomProvider { "bottomProvider", [](Ref ref) {
                                        built("bottom");
                                        return ref.watch(leftProvider) + ref.watch(rightProvider);
                                    } };

const Provider<void> runnerProvider { "runnerProvider", [](Ref ref) {
                                         built("runner");
                                         ref.watch(counterProvider);
                                     } };

const Provider<std::shared_ptr<Resource>> resourceProvider { "resourceProvider",
    [](Ref ref) {
        ref.watch(counterProvider);
        auto resource = std::make_shared<Resource>(Resource { ++probe->nextResource });
        ref.onDispose([id = resource->id] { probe->disposed.push_back(id); });
        return resource;
    } };

constinit const FutureProvider<int> slowProvider { "slowProvider", [](Ref ref) -> QCoro::Task<int> {
                                                      built("slow");
                                                      const int base = ref.watch(counterProvider);
                                                      const int released = co_await probe->gate.wait();
                                                      co_return base * 100 + released;
                                                  } };

const FutureProvider<int> awaitingProvider { "awaitingProvider", [](Ref ref) -> QCoro::Task<int> {
                                                built("awaiting");
                                                const int slow = co_await ref.watchFuture(slowProvider);
                                                co_return slow + 1;
                                            } };

constinit const StreamProvider<int> numbersProvider { "numbersProvider", [](Ref) {
                                                         built("numbers");
                                                         return probe->numbers.stream();
                                                     } };

constinit const ProviderFamily<QString, QString> greetingFamily { "greetingFamily", [](Ref, const QString& name) {
                                                                     built("greeting " + name.toStdString());
                                                                     return QStringLiteral("hello ") + name;
                                                                 } };

const FutureProviderFamily<int, int> squareFamily { "squareFamily", [](Ref, int n) -> QCoro::Task<int> {
                                                       built("square " + std::to_string(n));
                                                       co_return n* n;
                                                   } };

const StreamProviderFamily<int, int> offsetNumbersFamily { "offsetNumbersFamily",
    [](Ref, const int& offset) {
        built("offsetNumbers");
        return Stream<int>([offset](auto onData, auto onError) {
            return probe->numbers.stream().listen([onData, offset](const int& v) { onData(v + offset); }, onError);
        });
    } };

extern const Provider<int> cycleBProvider;
const Provider<int> cycleAProvider { "cycleAProvider", [](Ref ref) { return ref.watch(cycleBProvider) + 1; } };
const Provider<int> cycleBProvider { "cycleBProvider", [](Ref ref) { return ref.watch(cycleAProvider) + 1; } };

const Provider<int> failingProvider { "failingProvider",
    [](Ref) -> int { throw FormatException(QStringLiteral("no number here")); } };

const FutureProvider<int> refKeepingProvider { "refKeepingProvider", [](Ref ref) -> QCoro::Task<int> {
                                                  probe->savedRef = ref;
                                                  co_return co_await probe->gate.wait();
                                              } };

class ContainerTest : public ::testing::Test {
protected:
    void SetUp() override { probe = &probe_; }
    void TearDown() override { probe = nullptr; }

    // One turn of the event loop: the container's coalesced rebuilds run here.
    static void turn() { QCoreApplication::processEvents(); }
    int builds(const std::string& name) { return probe_.builds[name]; }

    Probe probe_;
};

TEST_F(ContainerTest, BuildsAtTheFirstReadOnceAndSharesTheValue)
{
    ProviderContainer c;
    EXPECT_EQ(builds("sum"), 0);
    EXPECT_EQ(c.read(sumProvider), 0);
    EXPECT_EQ(c.read(doubledProvider), 0);
    const auto first = c.read(resourceProvider);
    EXPECT_EQ(c.read(resourceProvider), first);
    EXPECT_EQ(builds("sum"), 1);
    EXPECT_EQ(builds("counter"), 1);
    EXPECT_EQ(probe_.nextResource, 1);
}

struct RebuildCase {
    const char* name;
    bool listened;
    std::vector<int> sets; // counter values set within one turn
    int buildsAfterTurn; // of sumProvider, the first build included
    std::vector<int> heard;
    friend void PrintTo(const RebuildCase& c, std::ostream* os) { *os << c.name; }
};

class RebuildTest : public ContainerTest, public ::testing::WithParamInterface<RebuildCase> { };

// Something listened to follows its dependencies by itself, once per turn however many changed;
// what nobody listens to waits for its next read.
TEST_P(RebuildTest, ListenedNodesRebuildEagerlyOncePerTurnOthersAtTheirNextRead)
{
    const auto& p = GetParam();
    ProviderContainer c;
    std::vector<int> heard;
    Subscription subscription;
    if (p.listened)
        subscription = c.listen(sumProvider, [&](int v) { heard.push_back(v); });
    else
        c.read(sumProvider);
    for (int v : p.sets)
        c.notifier(counterProvider).set(v);
    turn();
    EXPECT_EQ(builds("sum"), p.buildsAfterTurn);
    EXPECT_EQ(heard, p.heard);
    EXPECT_EQ(c.read(sumProvider), p.sets.empty() ? 0 : p.sets.back());
}

INSTANTIATE_TEST_SUITE_P(Cases, RebuildTest,
    ::testing::Values(RebuildCase { "ListenedOneChange", true, { 4 }, 2, { 4 } },
        RebuildCase { "ListenedThreeChangesOneRebuild", true, { 1, 2, 3 }, 2, { 3 } },
        RebuildCase { "ListenedChangedBackToEqual", true, { 5, 0 }, 2, {} },
        RebuildCase { "ListenedNoChange", true, {}, 1, {} },
        RebuildCase { "NotListenedWaitsForItsRead", false, { 1, 2 }, 1, {} }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContainerTest, NotListenedNodeIsRebuiltAtItsNextRead)
{
    ProviderContainer c;
    EXPECT_EQ(c.read(doubledProvider), 0);
    c.notifier(counterProvider).set(3);
    turn();
    EXPECT_EQ(builds("sum"), 1);
    EXPECT_EQ(builds("doubled"), 1);
    EXPECT_EQ(c.read(doubledProvider), 6); // never stale: the read rebuilds the chain
    EXPECT_EQ(builds("sum"), 2);
    EXPECT_EQ(builds("doubled"), 2);
}

TEST_F(ContainerTest, WhatALiveNodeWatchesIsKeptUpToDateToo)
{
    ProviderContainer c;
    std::vector<int> heard;
    const auto subscription = c.listen(doubledProvider, [&](int v) { heard.push_back(v); });
    c.notifier(counterProvider).set(2);
    c.notifier(offsetProvider).set(1);
    turn();
    EXPECT_EQ(heard, std::vector<int> { 6 });
    EXPECT_EQ(builds("sum"), 2);
    EXPECT_EQ(builds("doubled"), 2);
}

TEST_F(ContainerTest, ADiamondRebuildsItsJoinOnceAndNeverSeesAHalfUpdatedPair)
{
    ProviderContainer c;
    std::vector<int> heard;
    const auto subscription = c.listen(bottomProvider, [&](int v) { heard.push_back(v); });
    c.notifier(counterProvider).set(1);
    turn();
    c.notifier(counterProvider).set(2);
    turn();
    EXPECT_EQ(heard, (std::vector<int> { 12, 23 }));
    EXPECT_EQ(builds("bottom"), 3);
}

TEST_F(ContainerTest, AProviderWithoutValueThatIsListenedToRunsAgainOnEachChange)
{
    ProviderContainer c;
    const auto subscription = c.listen(runnerProvider, [] {});
    EXPECT_EQ(builds("runner"), 1);
    c.notifier(counterProvider).increment();
    turn();
    c.notifier(counterProvider).increment();
    turn();
    EXPECT_EQ(builds("runner"), 3);
}

struct NotifyCase {
    const char* name;
    std::vector<int> sets;
    int counterHeard;
    int sumBuilds;
    int sumHeard;
    friend void PrintTo(const NotifyCase& c, std::ostream* os) { *os << c.name; }
};

class NotifierTest : public ContainerTest, public ::testing::WithParamInterface<NotifyCase> { };

TEST_P(NotifierTest, NotifiesOnlyWhenTheStateChanges)
{
    const auto& p = GetParam();
    ProviderContainer c;
    int counterHeard = 0;
    int sumHeard = 0;
    const auto a = c.listen(counterProvider, [&](int) { ++counterHeard; });
    const auto b = c.listen(sumProvider, [&](int) { ++sumHeard; });
    for (int v : p.sets) {
        c.notifier(counterProvider).set(v);
        turn();
    }
    EXPECT_EQ(counterHeard, p.counterHeard);
    EXPECT_EQ(builds("sum"), p.sumBuilds);
    EXPECT_EQ(sumHeard, p.sumHeard);
}

INSTANTIATE_TEST_SUITE_P(Cases, NotifierTest,
    ::testing::Values(NotifyCase { "EqualToTheFirstState", { 0 }, 0, 1, 0 }, NotifyCase { "OneChange", { 1 }, 1, 2, 1 },
        NotifyCase { "SameValueTwice", { 1, 1 }, 1, 2, 1 }, NotifyCase { "ChangeAndBack", { 1, 0 }, 2, 3, 2 },
        NotifyCase { "Three", { 1, 2, 2, 3 }, 3, 4, 3 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContainerTest, ARebuiltValueEqualToTheOldOneNotifiesNobody)
{
    ProviderContainer c;
    std::vector<int> heard;
    const auto subscription = c.listen(doubledProvider, [&](int v) { heard.push_back(v); });
    c.notifier(counterProvider).set(1);
    c.notifier(offsetProvider).set(-1); // the sum stays 0
    turn();
    EXPECT_EQ(builds("sum"), 2);
    EXPECT_EQ(builds("doubled"), 1);
    EXPECT_TRUE(heard.empty());
}

TEST_F(ContainerTest, FamilyMembersAreCachedPerArgumentAndKept)
{
    ProviderContainer c;
    EXPECT_EQ(c.read(greetingFamily(QStringLiteral("a"))), QStringLiteral("hello a"));
    EXPECT_EQ(c.read(greetingFamily(QStringLiteral("b"))), QStringLiteral("hello b"));
    {
        const auto subscription = c.listen(greetingFamily(QStringLiteral("a")), [](const QString&) {});
    }
    turn();
    EXPECT_EQ(c.read(greetingFamily(QStringLiteral("a"))), QStringLiteral("hello a"));
    EXPECT_EQ(c.read(squareFamily(3)).valueOr(0), 9);
    EXPECT_EQ(c.read(squareFamily(3)).valueOr(0), 9);
    EXPECT_EQ(builds("greeting a"), 1);
    EXPECT_EQ(builds("greeting b"), 1);
    EXPECT_EQ(builds("square 3"), 1);

    c.invalidate(greetingFamily(QStringLiteral("a")));
    c.read(greetingFamily(QStringLiteral("a")));
    c.read(greetingFamily(QStringLiteral("b")));
    EXPECT_EQ(builds("greeting a"), 2);
    EXPECT_EQ(builds("greeting b"), 1);

    c.invalidate(greetingFamily);
    c.read(greetingFamily(QStringLiteral("a")));
    c.read(greetingFamily(QStringLiteral("b")));
    EXPECT_EQ(builds("greeting a"), 3);
    EXPECT_EQ(builds("greeting b"), 2);
}

TEST_F(ContainerTest, StreamFamilyMembersRunTheirOwnSubscriptions)
{
    ProviderContainer c;
    c.read(offsetNumbersFamily(10));
    c.read(offsetNumbersFamily(20));
    probe_.numbers.push(1);
    EXPECT_EQ(c.read(offsetNumbersFamily(10)).valueOr(0), 11);
    EXPECT_EQ(c.read(offsetNumbersFamily(20)).valueOr(0), 21);
    EXPECT_EQ(probe_.numbers.listenerCount(), 2);
    EXPECT_EQ(builds("offsetNumbers"), 2);
}

enum class AsyncKind { Future, Stream };

struct ReloadCase {
    const char* name;
    AsyncKind kind;
    friend void PrintTo(const ReloadCase& c, std::ostream* os) { *os << c.name; }
};

class ReloadTest : public ContainerTest, public ::testing::WithParamInterface<ReloadCase> {
protected:
    // Delivers `value` the way this kind receives values.
    void deliver(int value)
    {
        if (GetParam().kind == AsyncKind::Future)
            probe_.gate.release(value);
        else
            probe_.numbers.push(value);
    }
    template <typename F> Subscription listen(ProviderContainer& c, F f)
    {
        if (GetParam().kind == AsyncKind::Future)
            return c.listen(slowProvider, f);
        return c.listen(numbersProvider, f);
    }
    void invalidate(ProviderContainer& c)
    {
        if (GetParam().kind == AsyncKind::Future)
            c.invalidate(slowProvider);
        else
            c.invalidate(numbersProvider);
    }
    AsyncValue<int> read(ProviderContainer& c)
    {
        return GetParam().kind == AsyncKind::Future ? c.read(slowProvider) : c.read(numbersProvider);
    }
};

// Screens must not flash their loading view when a provider reloads.
TEST_P(ReloadTest, InvalidateKeepsThePreviousValueVisibleWhileTheNewOneLoads)
{
    ProviderContainer c;
    std::vector<AsyncValue<int>> seen;
    const auto subscription = listen(c, [&](const AsyncValue<int>& v) { seen.push_back(v); });
    EXPECT_TRUE(read(c).loading);
    EXPECT_FALSE(read(c).hasValue());
    deliver(7);
    ASSERT_EQ(read(c), AsyncValue<int>::data(7));

    invalidate(c);
    turn(); // rebuilt eagerly: it is listened to
    const AsyncValue<int> reloading = read(c);
    EXPECT_TRUE(reloading.loading);
    ASSERT_TRUE(reloading.hasValue());
    EXPECT_EQ(*reloading.value, 7);

    deliver(8);
    EXPECT_EQ(read(c), AsyncValue<int>::data(8));
    ASSERT_EQ(seen.size(), 3u);
    for (const auto& v : seen)
        EXPECT_TRUE(v.hasValue()) << "a listener saw the value disappear";
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReloadTest,
    ::testing::Values(ReloadCase { "Future", AsyncKind::Future }, ReloadCase { "Stream", AsyncKind::Stream }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContainerTest, TheResultOfASupersededLoadIsDropped)
{
    ProviderContainer c;
    const auto subscription = c.listen(slowProvider, [](const AsyncValue<int>&) {});
    c.notifier(counterProvider).set(1); // the running load is now outdated
    turn();
    ASSERT_EQ(probe_.gate.pending(), 2);
    probe_.gate.release(5); // the first load (counter 0) ends
    EXPECT_FALSE(c.read(slowProvider).hasValue());
    EXPECT_TRUE(c.read(slowProvider).loading);
    probe_.gate.release(6);
    EXPECT_EQ(c.read(slowProvider), AsyncValue<int>::data(106));
    EXPECT_EQ(builds("slow"), 2);
}

TEST_F(ContainerTest, ARebuildDisposesWhatTheOldValueOwnedAndNothingElse)
{
    std::weak_ptr<Resource> first;
    {
        ProviderContainer c;
        std::vector<int> heard;
        const auto subscription
            = c.listen(resourceProvider, [&](const std::shared_ptr<Resource>& r) { heard.push_back(r->id); });
        first = c.read(resourceProvider);
        c.notifier(counterProvider).set(1);
        turn();
        EXPECT_EQ(heard, std::vector<int> { 2 });
        EXPECT_EQ(probe_.disposed, std::vector<int> { 1 });
        EXPECT_TRUE(first.expired()) << "the container still holds the replaced value";
        c.invalidate(resourceProvider);
        turn();
        EXPECT_EQ(probe_.disposed, (std::vector<int> { 1, 2 }));
    }
    EXPECT_EQ(probe_.disposed, (std::vector<int> { 1, 2, 3 })); // the container's end disposes the rest
}

TEST_F(ContainerTest, NothingIsDroppedForLackOfListeners)
{
    ProviderContainer c;
    {
        const auto a = c.listen(numbersProvider, [](const AsyncValue<int>&) {});
        const auto b = c.listen(resourceProvider, [](const std::shared_ptr<Resource>&) {});
    }
    turn();
    // The stream keeps its subscription and its latest value without anyone listening.
    EXPECT_EQ(probe_.numbers.listenerCount(), 1);
    probe_.numbers.push(3);
    turn();
    EXPECT_EQ(c.read(numbersProvider), AsyncValue<int>::data(3));
    EXPECT_EQ(c.read(resourceProvider)->id, 1);
    EXPECT_EQ(builds("numbers"), 1);
    EXPECT_EQ(probe_.numbers.listenCount(), 1);
    EXPECT_TRUE(probe_.disposed.empty());
}

TEST_F(ContainerTest, AwaitingAnotherProviderWaitsForItsLoadWithoutRebuilding)
{
    ProviderContainer c;
    std::vector<AsyncValue<int>> seen;
    const auto subscription = c.listen(awaitingProvider, [&](const AsyncValue<int>& v) { seen.push_back(v); });
    turn();
    EXPECT_TRUE(c.read(awaitingProvider).loading);
    probe_.gate.release(4);
    turn();
    EXPECT_EQ(c.read(awaitingProvider), AsyncValue<int>::data(5));
    EXPECT_EQ(builds("awaiting"), 1);

    // When the awaited provider starts over, the waiter does too, keeping its value meanwhile.
    c.invalidate(slowProvider);
    turn();
    EXPECT_EQ(builds("awaiting"), 2);
    EXPECT_TRUE(c.read(awaitingProvider).loading);
    EXPECT_EQ(c.read(awaitingProvider).valueOr(0), 5);
    probe_.gate.release(9);
    turn();
    EXPECT_EQ(c.read(awaitingProvider), AsyncValue<int>::data(10));
    EXPECT_EQ(seen.back(), AsyncValue<int>::data(10));
}

TEST_F(ContainerTest, AFailedLoadReachesThoseWhoAwaitIt)
{
    ProviderContainer c;
    c.read(awaitingProvider);
    probe_.gate.fail(std::make_exception_ptr(FormatException(QStringLiteral("feed broken"))));
    const auto state = c.read(awaitingProvider);
    EXPECT_FALSE(state.loading);
    EXPECT_FALSE(state.hasValue());
    EXPECT_EQ(errorText(state.error), QStringLiteral("feed broken"));
}

TEST_F(ContainerTest, AStreamErrorKeepsTheLastValueUntilTheNextOne)
{
    ProviderContainer c;
    c.read(numbersProvider);
    probe_.numbers.push(1);
    probe_.numbers.fail(std::make_exception_ptr(FormatException(QStringLiteral("query failed"))));
    auto state = c.read(numbersProvider);
    EXPECT_EQ(state.valueOr(0), 1);
    EXPECT_FALSE(state.loading);
    EXPECT_EQ(errorText(state.error), QStringLiteral("query failed"));
    probe_.numbers.push(2);
    EXPECT_EQ(c.read(numbersProvider), AsyncValue<int>::data(2));
}

TEST_F(ContainerTest, AnAsyncNotifierTakesASetValueAtOnceAndDropsItsRunningLoad)
{
    ProviderContainer c;
    std::vector<AsyncValue<bool>> seen;
    const auto subscription = c.listen(flagProvider, [&](const AsyncValue<bool>& v) { seen.push_back(v); });
    c.notifier(flagProvider).set(true);
    EXPECT_EQ(c.read(flagProvider), AsyncValue<bool>::data(true));
    probe_.gate.release(0); // the stored value arrives late
    EXPECT_EQ(c.read(flagProvider), AsyncValue<bool>::data(true));
    c.notifier(flagProvider).set(true);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(builds("flag"), 1);
}

TEST_F(ContainerTest, ABuildFailureIsTheProvidersStateAndReachesItsReaders)
{
    ProviderContainer c;
    EXPECT_THROW(c.read(failingProvider), FormatException);
    EXPECT_THROW(c.read(failingProvider), FormatException);
    const auto node = c.node(failingProvider);
    EXPECT_EQ(errorText(node->status().error), QStringLiteral("no number here"));
    EXPECT_FALSE(node->status().hasValue);
}

TEST_F(ContainerTest, ADependencyCycleFailsInsteadOfHanging)
{
    ProviderContainer c;
    try {
        c.read(cycleAProvider);
        FAIL() << "no error";
    } catch (const ProviderException& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("cycle"))) << e.what();
    }
}

struct OverrideCase {
    const char* name;
    bool readFirst;
    bool accepted;
    friend void PrintTo(const OverrideCase& c, std::ostream* os) { *os << c.name; }
};

class OverrideTest : public ContainerTest, public ::testing::WithParamInterface<OverrideCase> { };

TEST_P(OverrideTest, OverridesAreInstalledBeforeTheFirstRead)
{
    ProviderContainer c;
    if (GetParam().readFirst)
        c.read(sumProvider);
    if (GetParam().accepted) {
        c.overrideWithValue(sumProvider, 42);
        c.overrideWith(greetingFamily, [](Ref, const QString& name) { return QStringLiteral("hi ") + name; });
        c.overrideWith(counterProvider, [] {
            auto counter = std::make_unique<Counter>();
            return counter;
        });
        EXPECT_EQ(c.read(sumProvider), 42);
        EXPECT_EQ(c.read(doubledProvider), 84);
        EXPECT_EQ(c.read(greetingFamily(QStringLiteral("x"))), QStringLiteral("hi x"));
        EXPECT_EQ(builds("sum"), 0);
    } else {
        EXPECT_THROW(c.overrideWithValue(sumProvider, 42), ProviderException);
        c.read(greetingFamily(QStringLiteral("x")));
        EXPECT_THROW(c.overrideWith(greetingFamily, [](Ref, const QString&) { return QString(); }), ProviderException);
        EXPECT_EQ(c.read(sumProvider), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OverrideTest,
    ::testing::Values(
        OverrideCase { "BeforeTheFirstRead", false, true }, OverrideCase { "AfterTheFirstRead", true, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContainerTest, ARefOfAReplacedBuildIsRefused)
{
    ProviderContainer c;
    c.read(refKeepingProvider);
    const Ref old = *probe_.savedRef;
    EXPECT_TRUE(old.mounted());
    c.invalidate(refKeepingProvider);
    c.read(refKeepingProvider);
    EXPECT_FALSE(old.mounted());
    EXPECT_THROW(old.watch(counterProvider), ProviderException);
    probe_.gate.release(1);
    probe_.gate.release(2);
    EXPECT_EQ(c.read(refKeepingProvider), AsyncValue<int>::data(2));
}

TEST_F(ContainerTest, ARefOutlivingItsContainerIsRefusedAndItsLateResultTouchesNothing)
{
    {
        ProviderContainer c;
        c.read(refKeepingProvider);
    }
    const Ref old = *probe_.savedRef;
    EXPECT_FALSE(old.mounted());
    EXPECT_THROW(old.read(counterProvider), ProviderException);
    probe_.gate.release(1); // the suspended build ends after its container did
    ProviderContainer next; // a new container may reuse the freed places
    EXPECT_EQ(next.read(sumProvider), 0);
    EXPECT_FALSE(old.mounted());
}

TEST_F(ContainerTest, AFailingListenerDoesNotStopTheOthersOrReachTheCaller)
{
    ProviderContainer c;
    int heard = 0;
    const auto a = c.listen(counterProvider, [](int) { throw FormatException(QStringLiteral("listener")); });
    const auto b = c.listen(counterProvider, [&](int) { ++heard; });
    EXPECT_NO_THROW(c.notifier(counterProvider).set(1));
    EXPECT_EQ(heard, 1);
}

TEST_F(ContainerTest, AListenerThatEndsItsSubscriptionIsNotCalledAgain)
{
    ProviderContainer c;
    int heard = 0;
    Subscription subscription;
    subscription = c.listen(counterProvider, [&](int) {
        ++heard;
        subscription.cancel();
    });
    c.notifier(counterProvider).set(1);
    c.notifier(counterProvider).set(2);
    EXPECT_EQ(heard, 1);
}

TEST_F(ContainerTest, AwaitersOfAnEndedContainerAreWokenWithAnError)
{
    bool failed = false;
    {
        ProviderContainer c;
        auto waiter = [](ProviderContainer& c, bool& failed) -> QCoro::Task<void> {
            try {
                co_await c.readFuture(slowProvider);
            } catch (const ProviderException&) {
                failed = true;
            }
        };
        waiter(c, failed);
        EXPECT_FALSE(failed);
    }
    EXPECT_TRUE(failed);
}

} // namespace
} // namespace bervasto::di
