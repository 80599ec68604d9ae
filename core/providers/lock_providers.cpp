#include "core/providers/lock_providers.h"

#include "core/providers/core_providers.h"
#include "core/security/app_lock.h"
#include "core/security/local_biometric_auth.h"

namespace bervasto::applock {

const di::Provider<std::shared_ptr<KeyStore>> keyStoreProvider { "keyStoreProvider",
    [](di::Ref) { return makeSecureKeyStore(); } };

const di::Provider<std::shared_ptr<BiometricAuth>> biometricAuthProvider { "biometricAuthProvider",
    [](di::Ref) -> std::shared_ptr<BiometricAuth> { return std::make_shared<LocalBiometricAuth>(); } };

const di::Provider<std::shared_ptr<AppLock>> appLockProvider { "appLockProvider",
    [](di::Ref ref) {
        return std::make_shared<AppLock>(ref.watch(keyStoreProvider), ref.watch(biometricAuthProvider),
            ref.watch(clockProvider), AppLock::kDefaultMaxAttempts, AppLock::kDefaultIterations);
    } };

const di::NotifierProvider<UnlockController> unlockedProvider { "unlockedProvider" };

const di::FutureProvider<bool> pinSetProvider { "pinSetProvider", [](di::Ref ref) -> QCoro::Task<bool> {
                                                   const std::shared_ptr<AppLock> lock = ref.watch(appLockProvider);
                                                   const bool set = co_await lock->isPinSet();
                                                   co_return set;
                                               } };

const di::FutureProvider<bool> biometricAvailableProvider { "biometricAvailableProvider",
    [](di::Ref ref) -> QCoro::Task<bool> {
        const std::shared_ptr<AppLock> lock = ref.watch(appLockProvider);
        const bool available = co_await lock->biometricsAvailable();
        co_return available;
    } };

} // namespace bervasto::applock
