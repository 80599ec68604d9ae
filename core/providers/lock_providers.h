#pragma once

// The app lock's providers. In a namespace of their own: the lock keeps its own keyStoreProvider,
// distinct from the core one (and never overridden at start-up).

#include "core/di/container.h"

#include <memory>

namespace bervasto {

class AppLock;
class BiometricAuth;
class KeyStore;

namespace applock {

// The unlocked flag: false at every start; in memory only.
class UnlockController : public bervasto::di::Notifier<bool> {
public:
    bool build(di::Ref) override { return false; }
    void unlock() { setState(true); }
    void lock() { setState(false); }
    static auto operations()
    {
        return std::tuple { di::op("unlock", &UnlockController::unlock), di::op("lock", &UnlockController::lock) };
    }
};

// The lock's own key store over the platform's secure store (makeSecureKeyStore()).
extern const di::Provider<std::shared_ptr<KeyStore>> keyStoreProvider;
// Windows Hello (a LocalBiometricAuth); never absent.
extern const di::Provider<std::shared_ptr<BiometricAuth>> biometricAuthProvider;
// The PIN service over the two above and the clock: 5 attempts, 12000 iterations.
extern const di::Provider<std::shared_ptr<AppLock>> appLockProvider;
extern const di::NotifierProvider<UnlockController> unlockedProvider;
// Whether a PIN is set: read once, again only when invalidated after a write.
extern const di::FutureProvider<bool> pinSetProvider;
// Whether Windows Hello can be used: read once per run.
extern const di::FutureProvider<bool> biometricAvailableProvider;

} // namespace applock
} // namespace bervasto
