#include "core/security/app_lock.h"

#include "bervasto/base/errors.h"
#include "core/util/integers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPasswordDigestor>
#include <QRandomGenerator>

// Every co_await here stands alone, its result bound to a local (g++ 12: docs/coroutines.md).

namespace bervasto {

AppLock::AppLock(std::shared_ptr<KeyStore> keyStore, std::shared_ptr<BiometricAuth> biometrics,
    std::shared_ptr<const Clock> clock, int maxAttempts, int iterations)
    : keyStore_(std::move(keyStore))
    , biometrics_(std::move(biometrics))
    , clock_(std::move(clock))
    , maxAttempts_(maxAttempts)
    , iterations_(iterations)
{
}

QByteArray AppLock::randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return bytes;
}

QByteArray AppLock::pbkdf2(const QString& pin, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, pin.toUtf8(), salt, iterations, 32);
}

bool AppLock::constantTimeEquals(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    char16_t diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<char16_t>(a[i].unicode() ^ b[i].unicode());
    return diff == 0;
}

QString AppLock::encodePending(const Pending& pending)
{
    QJsonObject object { { QStringLiteral("salt"), pending.salt }, { QStringLiteral("hash"), pending.hash } };
    if (pending.saltBefore)
        object.insert(QStringLiteral("salt_before"), *pending.saltBefore);
    if (pending.hashBefore)
        object.insert(QStringLiteral("hash_before"), *pending.hashBefore);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<AppLock::Pending> AppLock::decodePending(const QString& text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const auto field = [&object](const char* name) -> std::optional<QString> {
        const QJsonValue value = object.value(QLatin1String(name));
        return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
    };
    const std::optional<QString> salt = field("salt");
    const std::optional<QString> hash = field("hash");
    if (!salt || !hash)
        return std::nullopt;
    return Pending { field("salt_before"), field("hash_before"), *salt, *hash };
}

bool AppLock::matches(const QString& pin, const QString& salt, const QString& hash) const
{
    const QString derived
        = QString::fromLatin1(pbkdf2(pin, QByteArray::fromBase64(salt.toLatin1()), iterations_).toBase64());
    return constantTimeEquals(derived, hash);
}

bool AppLock::matchesPending(const QString& pin, const Pending& pending) const
{
    if (matches(pin, pending.salt, pending.hash))
        return true;
    return pending.saltBefore && pending.hashBefore && matches(pin, *pending.saltBefore, *pending.hashBefore);
}

QCoro::Task<void> AppLock::setPin(QString pin)
{
    auto guard = co_await checkMutex_.lock();
    // A change left pending goes first: its earlier pair is the one that must not be lost.
    co_await settle();
    const QByteArray salt = randomBytes(16);
    const QByteArray hash = pbkdf2(pin, salt, iterations_);
    const std::optional<QString> oldSalt = co_await keyStore_->read(kSaltKey);
    const std::optional<QString> oldHash = co_await keyStore_->read(kHashKey);
    const std::optional<QString> oldAttempts = co_await keyStore_->read(kAttemptsKey);
    const std::optional<QString> oldLockedAt = co_await keyStore_->read(kLockedAtKey);
    const Pending pending { oldSalt, oldHash, QString::fromLatin1(salt.toBase64()),
        QString::fromLatin1(hash.toBase64()) };
    std::exception_ptr failure;
    try {
        co_await keyStore_->write(kPendingKey, encodePending(pending));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Nothing else was touched; whether the store kept the entry is settled at the next use.
        unsettled_ = true;
        std::rethrow_exception(failure);
    }
    try {
        co_await keyStore_->write(kSaltKey, pending.salt);
        co_await keyStore_->write(kHashKey, pending.hash);
        co_await keyStore_->write(kAttemptsKey, QStringLiteral("0"));
        co_await clearLockoutTime();
        // The change is made once the entry is gone.
        co_await keyStore_->remove(kPendingKey);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    // The store's first error is the one reported; what the roll-back cannot finish now, the
    // next use does, and until then both PINs verify.
    try {
        co_await rollBack(pending, /*rewrite=*/true);
        co_await restore(kAttemptsKey, oldAttempts);
        co_await restore(kLockedAtKey, oldLockedAt);
    } catch (...) {
    }
    std::rethrow_exception(failure);
}

QCoro::Task<void> AppLock::rollBack(Pending pending, bool rewrite)
{
    // The stored pair is only ever changed while the entry that names both pairs exists.
    if (rewrite) {
        unsettled_ = true;
        co_await keyStore_->write(kPendingKey, encodePending(pending));
    }
    co_await restore(kSaltKey, pending.saltBefore);
    co_await restore(kHashKey, pending.hashBefore);
    co_await keyStore_->remove(kPendingKey);
    unsettled_ = false;
}

QCoro::Task<void> AppLock::settle()
{
    const std::optional<Pending> pending = co_await readPending();
    if (pending)
        co_await rollBack(*pending, /*rewrite=*/false);
}

QCoro::Task<void> AppLock::settleQuietly()
{
    const std::optional<Pending> pending = co_await readPending();
    if (!pending)
        co_return;
    // A store that still refuses the roll-back leaves the entry, and both PINs keep verifying.
    try {
        co_await rollBack(*pending, /*rewrite=*/false);
    } catch (...) {
    }
}

QCoro::Task<std::optional<AppLock::Pending>> AppLock::readPending()
{
    if (!unsettled_)
        co_return std::nullopt;
    const std::optional<QString> stored = co_await keyStore_->read(kPendingKey);
    if (!stored) {
        unsettled_ = false;
        co_return std::nullopt;
    }
    const std::optional<Pending> pending = decodePending(*stored);
    if (!pending) {
        // Nothing to go back to: the stored pair stays as it is.
        co_await keyStore_->remove(kPendingKey);
        unsettled_ = false;
    }
    co_return pending;
}

QCoro::Task<void> AppLock::restore(QString key, std::optional<QString> value)
{
    if (value)
        co_await keyStore_->write(key, *value);
    else
        co_await keyStore_->remove(key);
}

QCoro::Task<bool> AppLock::isPinSet()
{
    auto guard = co_await checkMutex_.lock();
    co_await settleQuietly();
    const std::optional<QString> hash = co_await keyStore_->read(kHashKey);
    co_return hash.has_value();
}

QCoro::Task<void> AppLock::removePin()
{
    auto guard = co_await checkMutex_.lock();
    // Else a change left pending would later bring its earlier PIN back.
    co_await settle();
    co_await keyStore_->remove(kHashKey);
    co_await keyStore_->remove(kSaltKey);
    co_await keyStore_->remove(kAttemptsKey);
    co_await clearLockoutTime();
}

QCoro::Task<void> AppLock::clearLockoutTime()
{
    const std::optional<QString> lockedAt = co_await keyStore_->read(kLockedAtKey);
    if (lockedAt)
        co_await keyStore_->remove(kLockedAtKey);
}

QCoro::Task<int> AppLock::failedAttempts()
{
    const std::optional<QString> stored = co_await keyStore_->read(kAttemptsKey);
    if (!stored)
        co_return 0;
    try {
        const qint64 value = parseInt64(*stored);
        co_return value > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                          : static_cast<int>(std::max<qint64>(value, 0));
    } catch (const FormatException&) {
        co_return 0;
    }
}

QCoro::Task<bool> AppLock::isLockedOut()
{
    return lockoutActive();
}

QCoro::Task<bool> AppLock::lockoutActive()
{
    const int failures = co_await failedAttempts();
    if (failures < maxAttempts_)
        co_return false;
    // With a biometric way in, only a new PIN (set after that way in) ends a lockout.
    const bool biometrics = co_await biometricsAvailable();
    if (biometrics)
        co_return true;
    const std::optional<QString> lockedAt = co_await keyStore_->read(kLockedAtKey);
    if (!lockedAt)
        co_return false;
    qint64 since = 0;
    try {
        since = parseInt64(*lockedAt);
    } catch (const FormatException&) {
        co_return false;
    }
    const qint64 now = clock_->now().toMSecsSinceEpoch();
    if (now < since) {
        // The clock went back: setting it back must not end a lockout, and a stamp from a clock
        // that ran ahead must not keep it for ever. It runs again from now.
        co_await keyStore_->write(kLockedAtKey, QString::number(now));
        co_return true;
    }
    co_return now - since < kLockoutMillis;
}

QCoro::Task<bool> AppLock::verifyPin(QString pin)
{
    // A double submission of the same PIN joins the running check. The mutex hands over in
    // order, so the joined check has finished by the time this one holds it.
    std::shared_ptr<Outcome> joined;
    if (running_.outcome && running_.pin == pin)
        joined = running_.outcome;
    auto guard = co_await checkMutex_.lock();
    if (joined && joined->done) {
        if (joined->error)
            std::rethrow_exception(joined->error);
        co_return joined->result;
    }

    auto outcome = std::make_shared<Outcome>();
    running_ = { pin, outcome };
    try {
        outcome->result = co_await runCheck(pin);
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
    running_ = {};
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    co_return outcome->result;
}

QCoro::Task<bool> AppLock::runCheck(QString pin)
{
    const bool lockedOut = co_await lockoutActive();
    if (lockedOut)
        co_return false;
    co_await settleQuietly();
    const std::optional<QString> hash = co_await keyStore_->read(kHashKey);
    const std::optional<QString> salt = co_await keyStore_->read(kSaltKey);
    bool matched = hash && salt && matches(pin, *salt, *hash);
    if (!matched) {
        const std::optional<QString> stored = co_await keyStore_->read(kPendingKey);
        const std::optional<Pending> pending = stored ? decodePending(*stored) : std::nullopt;
        matched = pending && matchesPending(pin, *pending);
    }
    if (!matched && (!hash || !salt))
        co_return false;
    if (matched) {
        co_await keyStore_->write(kAttemptsKey, QStringLiteral("0"));
        co_await clearLockoutTime();
        co_return true;
    }
    const int before = co_await failedAttempts();
    const int failures = before + 1;
    if (failures >= maxAttempts_) {
        // Written first: a count without its time would read as an expired lockout.
        co_await keyStore_->write(kLockedAtKey, QString::number(clock_->now().toMSecsSinceEpoch()));
    }
    co_await keyStore_->write(kAttemptsKey, QString::number(failures));
    co_return false;
}

QCoro::Task<bool> AppLock::biometricsAvailable()
{
    if (!biometrics_)
        co_return false;
    const bool available = co_await biometrics_->isAvailable();
    co_return available;
}

QCoro::Task<bool> AppLock::unlockWithBiometrics()
{
    if (!biometrics_)
        co_return false;
    const bool available = co_await biometrics_->isAvailable();
    if (!available)
        co_return false;
    const bool confirmed = co_await biometrics_->authenticate(kBiometricReason);
    co_return confirmed;
}

} // namespace bervasto
