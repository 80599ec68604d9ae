/*
 * Builds a provider container whose key store, biometric auth and clock are overridden with fakes
 * held by shared pointer, so a test can drive the lock through providers while setting and
 * inspecting the fakes directly. The helpers read the lock from the container, set a PIN and
 * refresh the PIN-set provider, await the next settled PIN state, and lock or unlock through the
 * unlocked provider's notifier.
 */
#pragma once

// The app lock's providers over an in-memory key store, a fake Windows Hello and a fake clock.

#include "core/di/container.h"
#include "core/providers/core_providers.h"
#include "core/providers/lock_providers.h"
#include "core/security/app_lock.h"
#include "core/security/local_biometric_auth.h"
#include "security/fake_windows_hello.h"
#include "support/fake_clock.h"
#include "support/memory_key_store.h"
#include "support/run.h"

#include <memory>

namespace bervasto::test {

struct LockWorld {
    std::shared_ptr<MemoryKeyStore> store = std::make_shared<MemoryKeyStore>();
    std::shared_ptr<FakeWindowsHello> hello = std::make_shared<FakeWindowsHello>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(1'700'000'000'000);
    di::ProviderContainer container;

    explicit LockWorld(bool withWindowsHello = false)
    {
        hello->supported = withWindowsHello;
        // The container shares this store, so values written through the lock show in
        // store->values, and flags set on it later, such as async or failure, take effect on later
        // calls.
        container.overrideWithValue(applock::keyStoreProvider, std::shared_ptr<KeyStore>(store));
        container.overrideWithValue(applock::biometricAuthProvider,
            std::shared_ptr<BiometricAuth>(std::make_shared<LocalBiometricAuth>(hello)));
        container.overrideWithValue(clockProvider, std::shared_ptr<const Clock>(clock));
    }

    std::shared_ptr<AppLock> lock() { return container.read(applock::appLockProvider); }
    void setPin(const QString& pin)
    {
        await(lock()->setPin(pin));
        // Without this the provider would keep its earlier answer; invalidating makes the next
        // read ask the store again.
        container.invalidate(applock::pinSetProvider);
    }
    bool unlocked() { return container.read(applock::unlockedProvider); }
    // The next settled PIN state.
    bool pinSet()
    {
        auto settled = [](di::ProviderContainer& c) -> QCoro::Task<bool> {
            co_return co_await c.readFuture(applock::pinSetProvider);
        };
        return await(settled(container));
    }
    void unlock() { container.notifier(applock::unlockedProvider).unlock(); }
    void relock() { container.notifier(applock::unlockedProvider).lock(); }
};

} // namespace bervasto::test
