#pragma once

#include "core/security/biometric_auth.h"
#include "core/security/key_store.h"
#include "core/util/async_mutex.h"
#include "core/util/clock.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <memory>

namespace bervasto {

// The PIN lock: a salted PBKDF2-HMAC-SHA256 hash in the key store, failed checks counted there
// too (so a lockout outlives a restart), and the biometric way in. The PIN itself is never kept.
//
// A PIN change first stores the earlier and the new salt and hash together under one pending
// entry; while that entry exists both PINs verify. The change counts as made only once the entry
// is removed after the new pair is in place; an entry left behind (the store failed, the program
// ended) is rolled back at the next use, so what the change reported is what stays in force.
class AppLock {
public:
    static constexpr int kDefaultMaxAttempts = 5;
    static constexpr int kDefaultIterations = 12000;
    // Without a biometric way in, a lockout would never end: it ends this long after the failure
    // that reached or renewed it.
    static constexpr qint64 kLockoutMillis = qint64(5) * 60 * 1000;

    AppLock(std::shared_ptr<KeyStore> keyStore, std::shared_ptr<BiometricAuth> biometrics,
        std::shared_ptr<const Clock> clock, int maxAttempts = kDefaultMaxAttempts, int iterations = kDefaultIterations);

    QCoro::Task<void> setPin(QString pin);
    QCoro::Task<bool> verifyPin(QString pin);
    QCoro::Task<bool> isPinSet();
    QCoro::Task<void> removePin();
    QCoro::Task<int> failedAttempts();
    QCoro::Task<bool> isLockedOut();
    QCoro::Task<bool> unlockWithBiometrics();
    QCoro::Task<bool> biometricsAvailable();

    int maxAttempts() const { return maxAttempts_; }
    int iterations() const { return iterations_; }

    // PBKDF2-HMAC-SHA256, 32 bytes, of the PIN's UTF-8 bytes exactly as entered.
    static QByteArray pbkdf2(const QString& pin, const QByteArray& salt, int iterations);
    static bool constantTimeEquals(const QString& a, const QString& b);

    static inline const QString kHashKey = QStringLiteral("pin_hash");
    static inline const QString kSaltKey = QStringLiteral("pin_salt");
    static inline const QString kAttemptsKey = QStringLiteral("pin_attempts");
    static inline const QString kLockedAtKey = QStringLiteral("pin_locked_at");
    static inline const QString kPendingKey = QStringLiteral("pin_pending");
    static inline const QString kBiometricReason = QStringLiteral("افتح Bervasto");

private:
    QCoro::Task<bool> runCheck(QString pin);
    QCoro::Task<bool> lockoutActive();
    QCoro::Task<void> clearLockoutTime();
    // A change in progress: the salt and hash before it (each may be absent) and the new pair.
    struct Pending {
        std::optional<QString> saltBefore;
        std::optional<QString> hashBefore;
        QString salt;
        QString hash;
    };
    static QString encodePending(const Pending& pending);
    static std::optional<Pending> decodePending(const QString& text);
    bool matches(const QString& pin, const QString& salt, const QString& hash) const;
    bool matchesPending(const QString& pin, const Pending& pending) const;
    QCoro::Task<void> restore(QString key, std::optional<QString> value);
    QCoro::Task<void> rollBack(Pending pending, bool rewrite);
    // Rolls back a change left pending; needs checkMutex_. Throws when the store fails.
    QCoro::Task<void> settle();
    QCoro::Task<void> settleQuietly();
    // The entry of a change left pending, when there may be one; an unreadable one is removed.
    QCoro::Task<std::optional<Pending>> readPending();
    static QByteArray randomBytes(int count);

    std::shared_ptr<KeyStore> keyStore_;
    std::shared_ptr<BiometricAuth> biometrics_;
    std::shared_ptr<const Clock> clock_;
    int maxAttempts_;
    int iterations_;
    // A pending change may still be in the store (at the first use, or after a failed change
    // could not be rolled back).
    bool unsettled_ = true;

    // Checks run one at a time; a check of the same PIN started while another is running takes
    // that one's outcome instead of counting a second failure.
    struct Outcome {
        bool done = false;
        bool result = false;
        std::exception_ptr error;
    };
    AsyncMutex checkMutex_;
    struct Running {
        QString pin;
        std::shared_ptr<Outcome> outcome;
    } running_;
};

} // namespace bervasto
