/*
 * Tests the PIN lock over an in-memory key store, a fake clock and scripted biometrics. The hash
 * is first checked against fixed PBKDF2 values. The tests then drive setPin, verifyPin, removePin
 * and the biometric unlock, reading the store's raw values after each step: salt, hash,
 * failed-attempt count and lockout stamp. Further cases cover a lockout that expires when there
 * are no biometrics, odd or failing store contents, a PIN change that fails at each store change
 * in turn, and overlapping checks, where the same PIN submitted twice while one check is pending
 * counts once.
 */
#include "core/security/app_lock.h"
#include "support/fake_clock.h"
#include "support/memory_key_store.h"
#include "support/run.h"

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

namespace bervasto {
namespace {

using test::await;
using test::FakeClock;
using test::MemoryKeyStore;

// A biometric service whose availability and answer are set by fields. It counts availability
// questions and records each prompt reason, so a test can tell whether a prompt was ever shown.
class FakeBiometrics final : public BiometricAuth {
public:
    QCoro::Task<bool> isAvailable() override
    {
        if (async)
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        ++availabilityAsks;
        co_return available;
    }
    QCoro::Task<bool> authenticate(QString reason) override
    {
        if (async)
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        reasons << reason;
        co_return confirms;
    }
    bool async = false; // answers on a later event-loop turn, as the platform does
    bool available = true;
    bool confirms = true;
    int availabilityAsks = 0;
    QStringList reasons;
};

// One lock over a fresh store and a clock fixed at a set millisecond count. Biometrics are null
// unless asked for. The store, clock and biometrics are declared before lock, so they are
// initialised by the time the lock's constructor receives them.
struct Fixture {
    std::shared_ptr<MemoryKeyStore> store = std::make_shared<MemoryKeyStore>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(1'700'000'000'000);
    std::shared_ptr<FakeBiometrics> biometrics;
    AppLock lock;

    explicit Fixture(bool withBiometrics = false)
        : biometrics(withBiometrics ? std::make_shared<FakeBiometrics>() : nullptr)
        , lock(store, biometrics, clock)
    {
    }
    // The raw stored count, or <absent> when the key is missing, so a test can tell a removed
    // count from a count of 0.
    QString attempts() const { return store->values.value(AppLock::kAttemptsKey, QStringLiteral("<absent>")); }
};

TEST(AppLockPbkdf2Test, MatchesAnIndependentImplementation)
{
    // Expected values from Python's hashlib.pbkdf2_hmac('sha256', pin.encode(), bytes(range(16)), 12000, 32).
    const QByteArray salt = QByteArray::fromBase64("AAECAwQFBgcICQoLDA0ODw==");
    // The Arabic-Indic digits give a different hash from 1234, so digits are not converted before
    // hashing. The empty PIN still hashes to a fixed value.
    const std::pair<QString, const char*> cases[] = {
        { QStringLiteral("1234"), "pRocbwHl04MqhBUV/1SRQgNfVQI2+YrOFOYoTVp8lCc=" },
        { QStringLiteral("0000"), "9qzSqWTkgz/F+zgOc4J4qpiA/ekIXE3gqonI0hq3PuQ=" },
        { QStringLiteral("١٢٣٤"), "L1cJI6v15hekfnMkidBl+1UhDQVXotBEsQF6a6qvONY=" },
        { QString(), "+/REiULIQbyspQedQJ60nn9T2c6IpYYnpegs4t+BG1A=" },
        { QStringLiteral("12345678"), "eOg0BT7TbqEo4c1wFOnwylRRrzegzM9P37nqj3e7U3s=" },
    };
    for (const auto& [pin, expected] : cases)
        EXPECT_EQ(AppLock::pbkdf2(pin, salt, 12000).toBase64(), QByteArray(expected)) << pin.toStdString();
}

TEST(AppLockPbkdf2Test, StoredHashVerifiesAgainstTheIndependentValue)
{
    // A store written by another implementation with the known salt opens with the right PIN.
    Fixture f;
    // These are the salt and hash from the first row above, so only 1234 opens the lock.
    f.store->values = { { AppLock::kSaltKey, QStringLiteral("AAECAwQFBgcICQoLDA0ODw==") },
        { AppLock::kHashKey, QStringLiteral("pRocbwHl04MqhBUV/1SRQgNfVQI2+YrOFOYoTVp8lCc=") },
        { AppLock::kAttemptsKey, QStringLiteral("0") } };
    EXPECT_TRUE(await(f.lock.verifyPin(QStringLiteral("1234"))));
    EXPECT_FALSE(await(f.lock.verifyPin(QStringLiteral("1235"))));
}

TEST(AppLockTest, SetPinStoresSaltHashAndZeroCount)
{
    Fixture f;
    EXPECT_FALSE(await(f.lock.isPinSet()));
    await(f.lock.setPin(QStringLiteral("2468")));
    EXPECT_TRUE(await(f.lock.isPinSet()));
    // A 16-byte salt is 24 base64 characters and a 32-byte hash is 44, padding included.
    EXPECT_EQ(f.store->values.value(AppLock::kSaltKey).size(), 24);
    EXPECT_EQ(f.store->values.value(AppLock::kHashKey).size(), 44);
    EXPECT_EQ(f.attempts(), QStringLiteral("0"));
    const QByteArray salt = QByteArray::fromBase64(f.store->values.value(AppLock::kSaltKey).toLatin1());
    EXPECT_EQ(salt.size(), 16);
    EXPECT_EQ(f.store->values.value(AppLock::kHashKey),
        QString::fromLatin1(AppLock::pbkdf2(QStringLiteral("2468"), salt, 12000).toBase64()));
    // No stored value may hold the PIN in clear.
    for (const QString& value : f.store->values)
        EXPECT_FALSE(value.contains(QStringLiteral("2468")));

    const QString firstSalt = f.store->values.value(AppLock::kSaltKey);
    const QString firstHash = f.store->values.value(AppLock::kHashKey);
    // Setting the same PIN again draws a new salt, so both salt and hash change while the PIN
    // still verifies.
    await(f.lock.setPin(QStringLiteral("2468")));
    EXPECT_NE(f.store->values.value(AppLock::kSaltKey), firstSalt);
    EXPECT_NE(f.store->values.value(AppLock::kHashKey), firstHash);
    EXPECT_TRUE(await(f.lock.verifyPin(QStringLiteral("2468"))));
}

TEST(AppLockTest, AttemptCountingAndLockout)
{
    struct Step {
        const char* pin;
        bool result;
        const char* attemptsAfter;
    };
    // Four wrong then right; then five wrong: the right PIN is refused and not counted.
    const Step steps[] = {
        { "1111", false, "1" },
        { "", false, "2" },
        { "12", false, "3" },
        { "123456789", false, "4" },
        { "2468", true, "0" },
        { "0000", false, "1" },
        { "0000", false, "2" },
        { "0000", false, "3" },
        { "0000", false, "4" },
        { "0000", false, "5" },
        { "2468", false, "5" },
        { "0000", false, "5" },
    };
    Fixture f(/*withBiometrics=*/true);
    await(f.lock.setPin(QStringLiteral("2468")));
    int i = 0;
    // Any wrong input adds one, including the empty one and the over-long one, and a right PIN
    // resets the count to 0. Once the count reaches five, later wrong PINs no longer raise it
    // either, so it stays at 5.
    for (const Step& step : steps) {
        EXPECT_EQ(await(f.lock.verifyPin(QString::fromUtf8(step.pin))), step.result) << "step " << i;
        EXPECT_EQ(f.attempts(), QString::fromLatin1(step.attemptsAfter)) << "step " << i;
        ++i;
    }
    EXPECT_TRUE(await(f.lock.isLockedOut()));

    // The count lives in the store: a new service over it (a restart) is still locked out.
    AppLock restarted(f.store, f.biometrics, f.clock);
    EXPECT_TRUE(await(restarted.isLockedOut()));
    EXPECT_FALSE(await(restarted.verifyPin(QStringLiteral("2468"))));

    // A new PIN ends the lockout.
    await(restarted.setPin(QStringLiteral("1357")));
    EXPECT_FALSE(await(restarted.isLockedOut()));
    EXPECT_TRUE(await(restarted.verifyPin(QStringLiteral("1357"))));
}

TEST(AppLockTest, WithoutBiometricsTheLockoutExpiresAndWrongPinsRenewIt)
{
    Fixture f(/*withBiometrics=*/false);
    await(f.lock.setPin(QStringLiteral("2468")));
    for (int i = 0; i < 5; ++i)
        await(f.lock.verifyPin(QStringLiteral("0000")));
    EXPECT_TRUE(await(f.lock.isLockedOut()));

    // One millisecond short of kLockoutMillis the lock is still out and even the right PIN fails;
    // one more millisecond ends the lockout.
    f.clock->advanceMillis(AppLock::kLockoutMillis - 1);
    EXPECT_TRUE(await(f.lock.isLockedOut()));
    EXPECT_FALSE(await(f.lock.verifyPin(QStringLiteral("2468"))));

    f.clock->advanceMillis(1);
    EXPECT_FALSE(await(f.lock.isLockedOut()));
    // One more wrong PIN renews the lockout from now.
    EXPECT_FALSE(await(f.lock.verifyPin(QStringLiteral("0000"))));
    // The count goes on from 5 to 6 rather than starting over, and this one wrong PIN is enough to
    // lock again.
    EXPECT_EQ(f.attempts(), QStringLiteral("6"));
    EXPECT_TRUE(await(f.lock.isLockedOut()));
    f.clock->advanceMillis(AppLock::kLockoutMillis);
    EXPECT_TRUE(await(f.lock.verifyPin(QStringLiteral("2468"))));
    EXPECT_EQ(f.attempts(), QStringLiteral("0"));
    // A right PIN after expiry clears both the count and the lockout stamp.
    EXPECT_FALSE(f.store->values.contains(AppLock::kLockedAtKey));

    // A clock set back before the lockout does not end it: the lockout runs again from then.
    for (int i = 0; i < 5; ++i)
        await(f.lock.verifyPin(QStringLiteral("0000")));
    f.clock->advanceMillis(-60'000);
    EXPECT_TRUE(await(f.lock.isLockedOut()));
    EXPECT_FALSE(await(f.lock.verifyPin(QStringLiteral("2468"))));
    // Measured from the earlier moment, the lockout holds until the last millisecond of
    // kLockoutMillis, then the right PIN opens.
    f.clock->advanceMillis(AppLock::kLockoutMillis - 1);
    EXPECT_TRUE(await(f.lock.isLockedOut()));
    f.clock->advanceMillis(1);
    EXPECT_TRUE(await(f.lock.verifyPin(QStringLiteral("2468"))));

    // Nor does a stamp from a clock that ran far ahead keep the lockout for ever.
    for (int i = 0; i < 5; ++i)
        await(f.lock.verifyPin(QStringLiteral("0000")));
    // Stepping back a year leaves the stamp a year in the future. The lockout still ends one
    // kLockoutMillis later, not when the clock catches up with the stamp.
    f.clock->advanceMillis(-365LL * 24 * 3600 * 1000);
    EXPECT_TRUE(await(f.lock.isLockedOut()));
    f.clock->advanceMillis(AppLock::kLockoutMillis);
    EXPECT_FALSE(await(f.lock.isLockedOut()));
}

TEST(AppLockTest, OddStoredStates)
{
    Fixture f;
    // A count that is not a number reads as 0.
    f.store->values.insert(AppLock::kAttemptsKey, QStringLiteral("many"));
    EXPECT_EQ(await(f.lock.failedAttempts()), 0);
    // A negative count also reads as 0.
    f.store->values.insert(AppLock::kAttemptsKey, QStringLiteral("-3"));
    EXPECT_EQ(await(f.lock.failedAttempts()), 0);

    // A hash without a salt: every check is false and nothing is counted; the PIN still counts as set.
    f.store->values = { { AppLock::kHashKey, QStringLiteral("pRocbwHl04MqhBUV/1SRQgNfVQI2+YrOFOYoTVp8lCc=") },
        { AppLock::kAttemptsKey, QStringLiteral("2") } };
    EXPECT_TRUE(await(f.lock.isPinSet()));
    EXPECT_FALSE(await(f.lock.verifyPin(QStringLiteral("1234"))));
    EXPECT_EQ(f.attempts(), QStringLiteral("2"));
}

TEST(AppLockTest, RemovePinClearsEverything)
{
    Fixture f;
    await(f.lock.setPin(QStringLiteral("2468")));
    for (int i = 0; i < 5; ++i)
        await(f.lock.verifyPin(QStringLiteral("0000")));
    // Removal works even while locked out and leaves the store empty, so no stale count or stamp
    // survives it.
    await(f.lock.removePin());
    EXPECT_FALSE(await(f.lock.isPinSet()));
    EXPECT_EQ(await(f.lock.failedAttempts()), 0);
    EXPECT_FALSE(await(f.lock.isLockedOut()));
    EXPECT_TRUE(f.store->values.isEmpty());
}

TEST(AppLockTest, KeyStoreFailuresReachTheCaller)
{
    Fixture f;
    // The flag is set again before each failing call, because one failure uses it up: the setPin
    // right after the failed one succeeds.
    f.store->failNext = true;
    EXPECT_THROW(await(f.lock.isPinSet()), AppException);
    f.store->failNext = true;
    EXPECT_THROW(await(f.lock.setPin(QStringLiteral("1"))), AppException);
    await(f.lock.setPin(QStringLiteral("1")));
    f.store->failNext = true;
    EXPECT_THROW(await(f.lock.verifyPin(QStringLiteral("1"))), AppException);
    // The failed check leaves the lock usable.
    EXPECT_TRUE(await(f.lock.verifyPin(QStringLiteral("1"))));
}

TEST(AppLockTest, APinChangeThatFailsPartWayLeavesThePreviousStateInForce)
{
    // The store fails at each change of the PIN change in turn; whatever the step, the earlier
    // PIN (or no PIN) stays in force, and the new one never half-applies.
    for (const bool hadPin : { true, false }) {
        // failAt picks which store change fails, counting from 1. It rises until a setPin
        // completes without a failure, which ends the scan for this starting state.
        for (int failAt = 1;; ++failAt) {
            SCOPED_TRACE(testing::Message() << "had a PIN: " << hadPin << ", failing change " << failAt);
            Fixture f;
            if (hadPin)
                await(f.lock.setPin(QStringLiteral("1111")));
            // A copy of the store before the change, to compare against after a failure.
            const auto before = f.store->values;
            f.store->failChangeAt = failAt;
            try {
                await(f.lock.setPin(QStringLiteral("2222")));
            } catch (const AppException&) {
                f.store->failChangeAt = 0;
                // The store must equal the copy exactly, so no new salt, hash or count is left in
                // place.
                EXPECT_EQ(f.store->values, before);
                EXPECT_EQ(await(f.lock.isPinSet()), hadPin);
                if (hadPin) {
                    EXPECT_TRUE(await(f.lock.verifyPin(QStringLiteral("1111"))));
                }
                EXPECT_FALSE(await(f.lock.verifyPin(QStringLiteral("2222"))));
                continue;
            }
            // No change failed: the whole change went through.
            f.store->failChangeAt = 0;
            EXPECT_TRUE(await(f.lock.verifyPin(QStringLiteral("2222"))));
            // setPin threw at the first and second changes, so a PIN change makes at least two
            // store changes, and each one was made to fail before this run.
            EXPECT_GT(failAt, 2);
            break;
        }
    }
}

// QCoro tasks start when called, so the second check is made while the first is still pending, the
// way a double submission arrives.
QCoro::Task<std::pair<bool, bool>> twoChecks(AppLock& lock, QString a, QString b)
{
    auto first = lock.verifyPin(a);
    auto second = lock.verifyPin(b);
    const bool r1 = co_await first;
    const bool r2 = co_await second;
    co_return std::pair { r1, r2 };
}

TEST(AppLockTest, ChecksRunOneAtATimeAndADoubleSubmissionCountsOnce)
{
    Fixture f;
    // With an async store the first check is still pending when the next one is made.
    f.store->async = true;
    await(f.lock.setPin(QStringLiteral("2468")));
    // Two equal wrong PINs in flight together add one attempt, not two.
    EXPECT_EQ(await(twoChecks(f.lock, QStringLiteral("0000"), QStringLiteral("0000"))), std::pair(false, false));
    EXPECT_EQ(f.attempts(), QStringLiteral("1"));

    // Different PINs are both checked, one after the other.
    EXPECT_EQ(await(twoChecks(f.lock, QStringLiteral("1111"), QStringLiteral("2468"))), std::pair(false, true));
    EXPECT_EQ(f.attempts(), QStringLiteral("0"));
    EXPECT_EQ(await(twoChecks(f.lock, QStringLiteral("2468"), QStringLiteral("1111"))), std::pair(true, false));
    EXPECT_EQ(f.attempts(), QStringLiteral("1"));
}

// Like twoChecks with a third check started before any is awaited; the results come back in
// submission order.
QCoro::Task<QList<bool>> threeChecks(AppLock& lock, QString a, QString b, QString c)
{
    auto first = lock.verifyPin(a);
    auto second = lock.verifyPin(b);
    auto third = lock.verifyPin(c);
    QList<bool> results;
    results << co_await first << co_await second << co_await third;
    co_return results;
}

TEST(AppLockTest, ADoubleSubmissionCountsOnceWhateverIsQueuedBetween)
{
    Fixture f;
    f.store->async = true;
    await(f.lock.setPin(QStringLiteral("2468")));
    // The third joins the first even though another check runs between them.
    EXPECT_EQ(await(threeChecks(f.lock, QStringLiteral("0000"), QStringLiteral("1111"), QStringLiteral("0000"))),
        (QList<bool> { false, false, false }));
    // The two 0000 submissions count once and 1111 counts once, giving 2.
    EXPECT_EQ(f.attempts(), QStringLiteral("2"));
}

TEST(AppLockTest, AJoinedCheckSharesTheFailureOfTheStore)
{
    Fixture f;
    f.store->async = true;
    await(f.lock.setPin(QStringLiteral("2468")));
    f.store->failure = QStringLiteral("keyring locked");
    auto first = f.lock.verifyPin(QStringLiteral("0000"));
    auto second = f.lock.verifyPin(QStringLiteral("0000"));
    // Both checks end with the same store failure text, so the joined check shares the first one's
    // outcome.
    EXPECT_EQ(test::failureOf(std::move(first)), QStringLiteral("keyring locked"));
    EXPECT_EQ(test::failureOf(std::move(second)), QStringLiteral("keyring locked"));
    f.store->failure.reset();
    // The failure leaves the count untouched, and once it is cleared the right PIN opens.
    EXPECT_EQ(f.attempts(), QStringLiteral("0"));
    EXPECT_TRUE(await(f.lock.verifyPin(QStringLiteral("2468"))));
}

TEST(AppLockBiometricsTest, Table)
{
    // Each case runs with the fakes answering within the call and on a later event-loop turn.
    for (const bool async : { false, true }) {
        SCOPED_TRACE(async ? "async" : "sync");
        {
            Fixture f(false);
            // Without a biometric service, both calls are false.
            EXPECT_FALSE(await(f.lock.biometricsAvailable()));
            EXPECT_FALSE(await(f.lock.unlockWithBiometrics()));
        }
        {
            Fixture f(true);
            f.biometrics->async = async;
            f.biometrics->available = false;
            EXPECT_FALSE(await(f.lock.biometricsAvailable()));
            EXPECT_FALSE(await(f.lock.unlockWithBiometrics()));
            // When biometrics report that they are unavailable, no prompt is shown.
            EXPECT_TRUE(f.biometrics->reasons.isEmpty());
        }
        {
            // Locked out, the biometric way in still works and leaves the count alone.
            Fixture f(true);
            f.biometrics->async = async;
            f.store->async = async;
            await(f.lock.setPin(QStringLiteral("2468")));
            for (int i = 0; i < 5; ++i)
                await(f.lock.verifyPin(QStringLiteral("0000")));
            EXPECT_TRUE(await(f.lock.isLockedOut()));
            EXPECT_TRUE(await(f.lock.unlockWithBiometrics()));
            // Exactly one prompt reason is recorded, from the one successful unlock.
            EXPECT_EQ(f.biometrics->reasons, QStringList { QStringLiteral("افتح Bervasto") });
            // The count stays at 5: a biometric unlock does not reset it.
            EXPECT_EQ(f.attempts(), QStringLiteral("5"));
            f.biometrics->confirms = false; // cancelled
            EXPECT_FALSE(await(f.lock.unlockWithBiometrics()));
            // With the biometric way in, time does not end the lockout; a new PIN does.
            f.clock->advanceMillis(AppLock::kLockoutMillis * 10);
            EXPECT_TRUE(await(f.lock.isLockedOut()));
            await(f.lock.setPin(QStringLiteral("1357")));
            EXPECT_FALSE(await(f.lock.isLockedOut()));
            // The new PIN also removes the lockout stamp.
            EXPECT_FALSE(f.store->values.contains(AppLock::kLockedAtKey));
        }
    }
}

} // namespace
} // namespace bervasto
