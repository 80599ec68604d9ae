/*
 * Checks the app-lock providers as a container serves them. A World replaces the core key store,
 * the lock's own key store and the clock with in-memory fakes. Each test then reads the lock
 * service, the PIN-set flag, biometric availability or the unlocked flag through that container.
 * Asynchronous results are driven to completion with test::await.
 */
#include "core/di/container.h"
#include "core/providers/core_providers.h"
#include "core/providers/lock_providers.h"
#include "core/security/app_lock.h"
#include "core/security/biometric_auth.h"
#include "support/fake_clock.h"
#include "support/memory_key_store.h"
#include "support/run.h"

#include <gtest/gtest.h>

namespace bervasto {
namespace {

using test::await;

// Two separate stores let a test tell which one the lock writes to, and the fake clock lets
// lockout time be moved by hand.
struct World {
    std::shared_ptr<test::MemoryKeyStore> coreStore = std::make_shared<test::MemoryKeyStore>();
    std::shared_ptr<test::MemoryKeyStore> lockStore = std::make_shared<test::MemoryKeyStore>();
    std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>(1'700'000'000'000);
    di::ProviderContainer container;

    World()
    {
        container.overrideWithValue(keyStoreProvider, std::shared_ptr<KeyStore>(coreStore));
        container.overrideWithValue(applock::keyStoreProvider, std::shared_ptr<KeyStore>(lockStore));
        container.overrideWithValue(clockProvider, std::shared_ptr<const Clock>(clock));
    }
};

TEST(LockProvidersTest, TheServiceUsesTheLocksOwnKeyStoreAndTheSharedClock)
{
    World w;
    const auto lock = w.container.read(applock::appLockProvider);
    EXPECT_EQ(lock->maxAttempts(), 5);
    EXPECT_EQ(lock->iterations(), 12000);
    EXPECT_EQ(lock, w.container.read(applock::appLockProvider)) << "one service for the run";

    await(lock->setPin(QStringLiteral("2468")));
    // The PIN's hash lands in the lock's store only.
    EXPECT_TRUE(w.lockStore->values.contains(AppLock::kHashKey));
    EXPECT_TRUE(w.coreStore->values.isEmpty());

    // No Windows Hello on this platform, so the lockout runs out on the shared clock.
    for (int i = 0; i < 5; ++i)
        await(lock->verifyPin(QStringLiteral("0000")));
    // Five wrong PINs match maxAttempts, and moving the clock by exactly kLockoutMillis ends the
    // lockout.
    EXPECT_TRUE(await(lock->isLockedOut()));
    w.clock->advanceMillis(AppLock::kLockoutMillis);
    EXPECT_FALSE(await(lock->isLockedOut()));
}

TEST(LockProvidersTest, PinSetIsReadOnceAndAgainAfterInvalidation)
{
    World w;
    auto settled = [&w]() -> QCoro::Task<bool> { co_return co_await w.container.readFuture(applock::pinSetProvider); };
    EXPECT_FALSE(await(settled()));

    await(w.container.read(applock::appLockProvider)->setPin(QStringLiteral("1357")));
    // An unchanged read count shows that the next await answers from the cached value and not from
    // the store.
    const int reads = w.lockStore->reads;
    EXPECT_FALSE(await(settled())) << "kept until a screen invalidates it";
    EXPECT_EQ(w.lockStore->reads, reads);

    // Only after invalidation is the store read again, and it now sees the PIN set above.
    w.container.invalidate(applock::pinSetProvider);
    EXPECT_TRUE(await(settled()));
}

TEST(LockProvidersTest, AFailedReadIsTheProvidersError)
{
    World w;
    w.lockStore->failure = QStringLiteral("keyring locked");
    auto settled = [&w]() -> QCoro::Task<bool> { co_return co_await w.container.readFuture(applock::pinSetProvider); };
    // The store's failure message becomes the error of the provider's future.
    EXPECT_EQ(test::failureOf(settled()), QStringLiteral("keyring locked"));
    // A plain read still answers, as an AsyncValue in the error state.
    const di::AsyncValue<bool> state = w.container.read(applock::pinSetProvider);
    EXPECT_TRUE(state.hasError());
    EXPECT_FALSE(state.hasValue());
}

TEST(LockProvidersTest, BiometricsAreTheLocalWindowsHelloAndNotAvailableHere)
{
    World w;
    EXPECT_NE(w.container.read(applock::biometricAuthProvider), nullptr);
    auto settled = [&w]() -> QCoro::Task<bool> {
        co_return co_await w.container.readFuture(applock::biometricAvailableProvider);
    };
    EXPECT_FALSE(await(settled()));
}

TEST(LockProvidersTest, TheUnlockedFlagStartsFalse)
{
    World w;
    std::vector<bool> seen;
    Subscription s = w.container.listen(applock::unlockedProvider, [&](bool v) { seen.push_back(v); });
    EXPECT_FALSE(w.container.read(applock::unlockedProvider));
    auto& controller = w.container.notifier(applock::unlockedProvider);
    // The repeated unlock changes nothing, so the listener sees only true and then false.
    controller.unlock();
    controller.unlock();
    controller.lock();
    EXPECT_EQ(seen, (std::vector<bool> { true, false })) << "notifies only on a change";
}

} // namespace
} // namespace bervasto
