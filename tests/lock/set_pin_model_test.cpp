#include "app/lock/set_pin_model.h"
#include "lock/lock_world.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace bervasto {
namespace {

using test::LockWorld;
using test::spinUntil;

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
    ASSERT_FALSE(w.pinSet());

    sheet.save(QString::fromUtf8(c.pin), QString::fromUtf8(c.confirmation));
    ASSERT_TRUE(spinUntil([&] { return !sheet.saving(); }));
    EXPECT_EQ(sheet.errorText(), QString::fromUtf8(c.error));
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
    for (int i = 0; i < 5; ++i)
        test::await(w.lock()->verifyPin(QStringLiteral("0000")));
    ASSERT_TRUE(test::await(w.lock()->isLockedOut()));
    SetPinModel sheet(w.container);
    sheet.save(QStringLiteral("1357"), QStringLiteral("1357"));
    ASSERT_TRUE(spinUntil([&] { return !sheet.saving(); }));
    EXPECT_FALSE(test::await(w.lock()->isLockedOut()));
    EXPECT_EQ(w.store->values.value(AppLock::kAttemptsKey), QStringLiteral("0"));
}

TEST(SetPinSaveTest, AStoreFailureKeepsTheSheetOpenAndSaysSo)
{
    LockWorld w;
    SetPinModel sheet(w.container);
    QSignalSpy saved(&sheet, &SetPinModel::saved);
    w.store->failure = QStringLiteral("keyring locked");
    sheet.save(QStringLiteral("1234"), QStringLiteral("1234"));
    ASSERT_TRUE(spinUntil([&] { return !sheet.saving(); }));
    EXPECT_EQ(saved.count(), 0);
    EXPECT_EQ(sheet.errorText(), SetPinModel::kSaveFailedText);
    EXPECT_FALSE(w.unlocked());
}

TEST(SetPinSaveTest, ASecondSaveWhileOneRunsIsIgnored)
{
    LockWorld w;
    w.store->async = true;
    SetPinModel sheet(w.container);
    QSignalSpy saved(&sheet, &SetPinModel::saved);
    sheet.save(QStringLiteral("1234"), QStringLiteral("1234"));
    EXPECT_TRUE(sheet.saving());
    sheet.save(QStringLiteral("5678"), QStringLiteral("5678"));
    ASSERT_TRUE(spinUntil([&] { return !sheet.saving(); }));
    // The lock runs its work in turn: a check queued now ends after any change queued before it.
    EXPECT_TRUE(test::await(w.lock()->verifyPin(QStringLiteral("1234"))));
    EXPECT_FALSE(test::await(w.lock()->verifyPin(QStringLiteral("5678"))));
    EXPECT_EQ(saved.count(), 1);
}

} // namespace
} // namespace bervasto
