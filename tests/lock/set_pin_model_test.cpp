/*
 * Tests the PIN sheet model over a LockWorld: one table covers the new PIN and its confirmation
 * when no PIN exists, another the current PIN when one does, checking error texts, the saved and
 * clearCurrent signals, the attempt counter and the stored hash. Further cases cover a lockout
 * that has run its time before a new PIN, a lockout shown as the sheet opens, a failing store, and
 * a second save while one runs. Each test waits for saving() to turn false before it reads
 * results.
 */
#include "app/lock/set_pin_model.h"
#include "lock/lock_world.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace bervasto {
namespace {

using test::LockWorld;
using test::spinUntil;

// One row of the table for a world without a PIN; error is compared with errorText().
struct SaveCase {
    const char* name;
    const char* pin;
    const char* confirmation;
    const char* error; // empty: saved
};

class SetPinSaveTest : public ::testing::TestWithParam<SaveCase> { };

TEST_P(SetPinSaveTest, ChecksThenStores)
{
    const SaveCase& c = GetParam();
    LockWorld w;
    SetPinModel sheet(w.container);
    QSignalSpy saved(&sheet, &SetPinModel::saved);
    // The fresh world has no PIN, so currentNeeded is false and the current field is passed empty.
    ASSERT_FALSE(w.pinSet());

    EXPECT_FALSE(sheet.currentNeeded());
    sheet.save(QString(), QString::fromUtf8(c.pin), QString::fromUtf8(c.confirmation));
    ASSERT_TRUE(spinUntil([&] { return !sheet.saving(); }));
    EXPECT_EQ(sheet.errorText(), QString::fromUtf8(c.error));
    // An empty expected error is the only sign that a row saves; then saved fires once, the sheet
    // unlocks and a hash is written.
    const bool stored = QString::fromUtf8(c.error).isEmpty();
    EXPECT_EQ(saved.count(), stored ? 1 : 0);
    EXPECT_EQ(w.unlocked(), stored);
    EXPECT_EQ(w.store->values.contains(AppLock::kHashKey), stored);
    if (stored) {
        EXPECT_TRUE(w.pinSet()) << "read again";
        EXPECT_TRUE(test::await(w.lock()->verifyPin(QString::fromUtf8(c.pin))));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SetPinSaveTest,
    ::testing::Values(SaveCase { "Empty", "", "", "الرقم السري ٤ أرقام على الأقل" },
        SaveCase { "ThreeDigits", "123", "123", "الرقم السري ٤ أرقام على الأقل" },
        SaveCase { "ThreeDigitsWhateverTheConfirmation", "123", "999", "الرقم السري ٤ أرقام على الأقل" },
        SaveCase { "OneDigitDiffers", "1234", "1235", "الرقمان غير متطابقين" },
        SaveCase { "ConfirmationLonger", "1234", "12345", "الرقمان غير متطابقين" },
        SaveCase { "FourDigits", "1234", "1234", "" }, SaveCase { "Long", "123456789012", "123456789012", "" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SetPinSaveTest, ANewPinEndsALockout)
{
    LockWorld w;
    w.setPin(QStringLiteral("2468"));
    // The five wrong checks go straight to the lock, not through the sheet, to reach the lockout.
    for (int i = 0; i < 5; ++i)
        test::await(w.lock()->verifyPin(QStringLiteral("0000")));
    ASSERT_TRUE(test::await(w.lock()->isLockedOut()));
    // The lockout has run its time; the current PIN lets the new one in.
    w.clock->advanceMillis(AppLock::kLockoutMillis);
    SetPinModel sheet(w.container);
    sheet.save(QStringLiteral("2468"), QStringLiteral("1357"), QStringLiteral("1357"));
    ASSERT_TRUE(spinUntil([&] { return !sheet.saving(); }));
    EXPECT_FALSE(test::await(w.lock()->isLockedOut()));
    EXPECT_EQ(w.store->values.value(AppLock::kAttemptsKey), QStringLiteral("0"));
    EXPECT_TRUE(test::await(w.lock()->verifyPin(QStringLiteral("1357"))));
}

// Each case: wrong PINs entered as the current one before the last save, which gives the
// current PIN `last`.
struct CurrentCase {
    const char* name;
    int wrongBefore;
    bool lockoutOver; // the five minutes have passed before the last save
    const char* last;
    const char* error; // beside the current PIN; empty: saved
    const char* attempts; // "pin_attempts" afterwards
};

class SetPinCurrentTest : public ::testing::TestWithParam<CurrentCase> { };

TEST_P(SetPinCurrentTest, TheCurrentPinCountsLikeTheLockScreen)
{
    const CurrentCase& c = GetParam();
    LockWorld w;
    w.setPin(QStringLiteral("2468"));
    SetPinModel sheet(w.container);
    // currentNeeded turns true only once the PIN state has loaded, so the saves wait for it.
    ASSERT_TRUE(spinUntil([&] { return sheet.currentNeeded(); }));
    QSignalSpy saved(&sheet, &SetPinModel::saved);
    QSignalSpy cleared(&sheet, &SetPinModel::clearCurrent);
    for (int i = 0; i < c.wrongBefore; ++i) {
        sheet.save(QStringLiteral("1111"), QStringLiteral("1357"), QStringLiteral("1357"));
        ASSERT_TRUE(spinUntil([&] { return !sheet.saving(); }));
    }
    if (c.lockoutOver)
        w.clock->advanceMillis(AppLock::kLockoutMillis);
    sheet.save(QString::fromUtf8(c.last), QStringLiteral("1357"), QStringLiteral("1357"));
    ASSERT_TRUE(spinUntil([&] { return !sheet.saving(); }));
    const bool stored = QString::fromUtf8(c.error).isEmpty();
    EXPECT_EQ(sheet.currentErrorText(), QString::fromUtf8(c.error));
    EXPECT_EQ(saved.count(), stored ? 1 : 0);
    // Each wrong save emits clearCurrent once and the last save adds one only when it is refused:
    // FourWrongThenRight expects 4, TheFifthWrongLocksOut 5.
    EXPECT_EQ(cleared.count(), c.wrongBefore + (stored ? 0 : 1));
    EXPECT_EQ(w.store->values.value(AppLock::kAttemptsKey), QString::fromUtf8(c.attempts));
    // Checked on the hash without counting an attempt.
    const QString salt = w.store->values.value(AppLock::kSaltKey);
    // The expected hash uses the stored salt with 1357 when the save succeeded and 2468 otherwise,
    // so a refused save must leave the hash untouched.
    const QString hash = QString::fromLatin1(AppLock::pbkdf2(QString::fromUtf8(stored ? "1357" : "2468"),
        QByteArray::fromBase64(salt.toLatin1()), AppLock::kDefaultIterations)
                                                 .toBase64());
    EXPECT_EQ(w.store->values.value(AppLock::kHashKey), hash);
}

INSTANTIATE_TEST_SUITE_P(Table, SetPinCurrentTest,
    ::testing::Values(CurrentCase { "Right", 0, false, "2468", "", "0" },
        CurrentCase { "Wrong", 0, false, "1111", "رقم سري خاطئ", "1" },
        CurrentCase { "Empty", 0, false, "", "رقم سري خاطئ", "1" },
        CurrentCase { "WrongThenRight", 1, false, "2468", "", "0" },
        CurrentCase { "FourWrongThenRight", 4, false, "2468", "", "0" },
        CurrentCase { "TheFifthWrongLocksOut", 4, false, "1111", "تم تجاوز عدد المحاولات، حاول لاحقًا", "5" },
        CurrentCase { "LockedOutRefusesTheRightPin", 5, false, "2468", "تم تجاوز عدد المحاولات، حاول لاحقًا", "5" },
        CurrentCase { "AfterFiveMinutesTheRightPin", 5, true, "2468", "", "0" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SetPinCurrentTest, ALockoutShowsAsTheSheetOpens)
{
    LockWorld w;
    w.setPin(QStringLiteral("2468"));
    for (int i = 0; i < 5; ++i)
        test::await(w.lock()->verifyPin(QStringLiteral("0000")));
    SetPinModel sheet(w.container);
    // The lockout text appears before any save, loaded as the sheet opens, while currentNeeded
    // stays true.
    ASSERT_TRUE(spinUntil([&] { return !sheet.currentErrorText().isEmpty(); }));
    EXPECT_EQ(sheet.currentErrorText(), QStringLiteral("تم تجاوز عدد المحاولات، حاول لاحقًا"));
    EXPECT_TRUE(sheet.currentNeeded());
}

TEST(SetPinSaveTest, AStoreFailureKeepsTheSheetOpenAndSaysSo)
{
    LockWorld w;
    SetPinModel sheet(w.container);
    QSignalSpy saved(&sheet, &SetPinModel::saved);
    // With the store failing, the save reports kSaveFailedText instead of emitting saved, and the
    // lock stays locked.
    w.store->failure = QStringLiteral("keyring locked");
    sheet.save(QString(), QStringLiteral("1234"), QStringLiteral("1234"));
    ASSERT_TRUE(spinUntil([&] { return !sheet.saving(); }));
    EXPECT_EQ(saved.count(), 0);
    EXPECT_EQ(sheet.errorText(), SetPinModel::kSaveFailedText);
    EXPECT_FALSE(w.unlocked());
}

TEST(SetPinSaveTest, ASecondSaveWhileOneRunsIsIgnored)
{
    LockWorld w;
    // The async store keeps the first save running across the second call, so saving() is still
    // true when 5678 arrives.
    w.store->async = true;
    SetPinModel sheet(w.container);
    QSignalSpy saved(&sheet, &SetPinModel::saved);
    sheet.save(QString(), QStringLiteral("1234"), QStringLiteral("1234"));
    EXPECT_TRUE(sheet.saving());
    sheet.save(QString(), QStringLiteral("5678"), QStringLiteral("5678"));
    ASSERT_TRUE(spinUntil([&] { return !sheet.saving(); }));
    // The lock runs its work in turn: a check queued now ends after any change queued before it.
    EXPECT_TRUE(test::await(w.lock()->verifyPin(QStringLiteral("1234"))));
    // 5678 is refused and saved fired once: the second save was dropped, not queued behind the
    // first.
    EXPECT_FALSE(test::await(w.lock()->verifyPin(QStringLiteral("5678"))));
    EXPECT_EQ(saved.count(), 1);
}

} // namespace
} // namespace bervasto
