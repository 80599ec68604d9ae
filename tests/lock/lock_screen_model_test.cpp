#include "app/lock/lock_screen_model.h"
#include "lock/lock_world.h"

#include <QQuickWindow>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace bervasto {
namespace {

using test::LockWorld;
using test::spinUntil;
using Confirmation = WindowsHelloService::Confirmation;

const QString kWrong = QStringLiteral("رقم سري خاطئ");
const QString kLockedOut = QStringLiteral("تم تجاوز عدد المحاولات، حاول لاحقًا");

// Submits and waits until the check has ended.
void submit(LockScreenModel& screen, const QString& pin)
{
    screen.submit(pin);
    ASSERT_TRUE(spinUntil([&] { return !screen.checking(); }));
}

TEST(LockScreenSubmitTest, ErrorTextsClearingAndUnlocking)
{
    struct Step {
        const char* pin;
        const QString* error; // null: none
        bool cleared;
        bool unlocked;
    };
    // Four wrong (an empty one too), the right one, then five wrong: the fifth and every check
    // after it show the lockout, the right PIN included.
    const Step steps[] = {
        { "1111", &kWrong, true, false },
        { "", &kWrong, true, false },
        { "12", &kWrong, true, false },
        { "123456", &kWrong, true, false },
        { "2468", nullptr, false, true },
        { "0000", &kWrong, true, false },
        { "0000", &kWrong, true, false },
        { "0000", &kWrong, true, false },
        { "0000", &kWrong, true, false },
        { "0000", &kLockedOut, true, false },
        { "2468", &kLockedOut, true, false },
    };
    for (const bool withHello : { false, true }) {
        LockWorld w(withHello);
        w.store->async = true;
        w.setPin(QStringLiteral("2468"));
        int i = 0;
        for (const Step& step : steps) {
            w.relock();
            LockScreenModel screen(w.container);
            QSignalSpy cleared(&screen, &LockScreenModel::clearField);
            submit(screen, QString::fromLatin1(step.pin));
            EXPECT_EQ(screen.errorText(), step.error ? *step.error : QString()) << "step " << i;
            EXPECT_EQ(cleared.count(), step.cleared ? 1 : 0) << "step " << i;
            EXPECT_EQ(w.unlocked(), step.unlocked) << "step " << i;
            ++i;
        }
    }
}

TEST(LockScreenSubmitTest, TheLockoutMessageStaysOnOneScreenAndWrongFollowsIt)
{
    LockWorld w;
    w.setPin(QStringLiteral("2468"));
    LockScreenModel screen(w.container);
    QSignalSpy changes(&screen, &LockScreenModel::errorTextChanged);
    submit(screen, QStringLiteral("1"));
    submit(screen, QStringLiteral("2"));
    EXPECT_EQ(screen.errorText(), kWrong);
    EXPECT_EQ(changes.count(), 1);
    for (int i = 0; i < 3; ++i)
        submit(screen, QStringLiteral("3"));
    EXPECT_EQ(screen.errorText(), kLockedOut);
    // Five minutes on (no Windows Hello here), one more wrong PIN locks out again at once.
    w.clock->advanceMillis(AppLock::kLockoutMillis);
    submit(screen, QStringLiteral("4"));
    EXPECT_EQ(screen.errorText(), kLockedOut);
    w.clock->advanceMillis(AppLock::kLockoutMillis);
    submit(screen, QStringLiteral("2468"));
    EXPECT_TRUE(w.unlocked());
}

TEST(LockScreenSubmitTest, AStoreFailureLeavesTheScreenAsItWas)
{
    LockWorld w;
    w.setPin(QStringLiteral("2468"));
    LockScreenModel screen(w.container);
    submit(screen, QStringLiteral("1111"));
    ASSERT_EQ(screen.errorText(), kWrong);
    QSignalSpy cleared(&screen, &LockScreenModel::clearField);
    QSignalSpy changes(&screen, &LockScreenModel::errorTextChanged);
    w.store->failure = QStringLiteral("keyring locked");
    submit(screen, QStringLiteral("2468"));
    EXPECT_EQ(screen.errorText(), kWrong);
    EXPECT_EQ(cleared.count(), 0);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(w.unlocked());
}

TEST(LockScreenSubmitTest, AScreenRemovedDuringACheckIsLeftAlone)
{
    LockWorld w;
    w.setPin(QStringLiteral("2468"));
    w.store->async = true;
    auto* screen = new LockScreenModel(w.container);
    const int writes = w.store->writes;
    screen->submit(QStringLiteral("1111"));
    screen->submit(QStringLiteral("2468"));
    delete screen;
    ASSERT_TRUE(spinUntil([&] { return w.store->writes == writes + 2; })) << "the checks themselves complete";
    // Checks run in turn: once a later one has ended, so have both of the screen's, answers and all.
    EXPECT_FALSE(test::await(w.lock()->verifyPin(QStringLiteral("0000"))));
    EXPECT_EQ(w.store->values.value(AppLock::kAttemptsKey), QStringLiteral("1"));
    EXPECT_FALSE(w.unlocked()) << "a screen that is gone unlocks nothing";
}

TEST(LockScreenBiometricTest, TheButtonFollowsAvailability)
{
    for (const bool withHello : { false, true }) {
        LockWorld w(withHello);
        w.hello->async = true;
        LockScreenModel screen(w.container);
        EXPECT_FALSE(screen.biometricAvailable()) << "counts as absent while it loads";
        ASSERT_TRUE(spinUntil([&] { return !w.container.read(applock::biometricAvailableProvider).loading; }));
        w.container.flush();
        EXPECT_EQ(screen.biometricAvailable(), withHello);
    }
}

TEST(LockScreenBiometricTest, OnlyAConfirmationUnlocks)
{
    const std::pair<Confirmation, bool> cases[] = { { Confirmation::Success, true }, { Confirmation::Failed, false },
        { Confirmation::Cancelled, false }, { Confirmation::Error, false } };
    for (const auto& [confirmation, unlocks] : cases) {
        LockWorld w(true);
        w.setPin(QStringLiteral("2468"));
        w.hello->confirmation = confirmation;
        LockScreenModel screen(w.container);
        w.hello->async = true;
        screen.biometric();
        ASSERT_TRUE(spinUntil([&] { return w.hello->reasons.size() == 1; }));
        // The button answers again only once the first prompt's answer has been taken.
        ASSERT_TRUE(spinUntil([&] {
            if (w.hello->reasons.size() < 2)
                screen.biometric();
            return w.hello->reasons.size() == 2;
        }));
        EXPECT_EQ(w.unlocked(), unlocks) << int(confirmation);
        EXPECT_EQ(screen.errorText(), QString()) << "a refusal shows nothing";
        EXPECT_EQ(w.hello->reasons, QStringList(2, QStringLiteral("افتح Bervasto")));
    }
}

TEST(LockScreenBiometricTest, APromptAlreadyOpenIsNotOpenedTwice)
{
    LockWorld w(true);
    w.hello->async = true;
    LockScreenModel screen(w.container);
    screen.biometric();
    screen.biometric();
    ASSERT_TRUE(spinUntil([&] { return w.unlocked(); }));
    // A prompt after this one: a second one opened with the first would have answered before it.
    w.relock();
    screen.biometric();
    ASSERT_TRUE(spinUntil([&] { return w.unlocked(); }));
    EXPECT_EQ(w.hello->reasons.size(), 2);
}

TEST(LockScreenAutoPromptTest, AtMostOncePerShowing)
{
    LockWorld w(true);
    w.hello->confirmation = Confirmation::Cancelled;
    {
        LockScreenModel screen(w.container);
        screen.autoPrompt();
        screen.autoPrompt();
        ASSERT_TRUE(spinUntil([&] { return !w.hello->reasons.isEmpty(); }));
        screen.autoPrompt();
        EXPECT_TRUE(screen.prompted());
        // The button still works after the automatic prompt, and its prompt is the next one: any
        // other automatic one would have come before it.
        ASSERT_TRUE(spinUntil([&] {
            if (w.hello->reasons.size() < 2)
                screen.biometric();
            return w.hello->reasons.size() >= 2;
        }));
        EXPECT_EQ(w.hello->reasons.size(), 2);
    }
    LockScreenModel next(w.container); // the next showing
    EXPECT_FALSE(next.prompted());
    next.autoPrompt();
    ASSERT_TRUE(spinUntil([&] { return w.hello->reasons.size() == 3; }));
}

TEST(LockScreenAutoPromptTest, NothingAskedWithoutWindowsHello)
{
    LockWorld w(false);
    w.hello->async = true;
    LockScreenModel screen(w.container);
    screen.autoPrompt();
    EXPECT_TRUE(screen.prompted());
    // The availability answer (no) is what the prompt waits for; with it, nothing was asked.
    ASSERT_TRUE(spinUntil([&] { return w.hello->supportAsks > 0; }));
    EXPECT_TRUE(test::await(w.lock()->biometricsAvailable()) == false);
    EXPECT_TRUE(w.hello->reasons.isEmpty());
}

TEST(LockScreenAutoPromptTest, AfterTheFirstFrameInViewOrWhenTheWindowComesBack)
{
    LockWorld w(true);
    w.hello->confirmation = Confirmation::Cancelled;
    {
        QQuickWindow window;
        window.resize(200, 200);
        window.show();
        LockScreenModel screen(w.container);
        screen.setWindow(&window);
        window.update();
        ASSERT_TRUE(spinUntil([&] { return w.hello->reasons.size() == 1; }));
        window.showMinimized();
        ASSERT_TRUE(spinUntil([&] { return window.visibility() == QWindow::Minimized; }));
        window.showNormal();
        // The screen hears of the window's coming back with the same signal that sets this.
        ASSERT_TRUE(spinUntil([&] { return window.visibility() == QWindow::Windowed; }));
        ASSERT_TRUE(spinUntil([&] { return window.isExposed(); }));
        EXPECT_EQ(w.hello->reasons.size(), 1) << "once per showing";
    }
    {
        // Locked while minimised: the prompt waits for the window to come back.
        w.hello->reasons.clear();
        QQuickWindow window;
        window.resize(200, 200);
        window.showMinimized();
        ASSERT_TRUE(spinUntil([&] { return window.visibility() == QWindow::Minimized; }));
        LockScreenModel screen(w.container);
        screen.setWindow(&window);
        // A frame while minimised: the screen hears of frames on a queued connection, this one
        // after it.
        bool framed = false;
        QObject::connect(
            &window, &QQuickWindow::frameSwapped, &window, [&framed] { framed = true; }, Qt::QueuedConnection);
        window.update();
        const bool aFrameCame = spinUntil([&] { return framed; }, 2000);
        EXPECT_TRUE(w.hello->reasons.isEmpty()) << (aFrameCame ? "after a frame" : "no frame while minimised");
        window.showNormal();
        ASSERT_TRUE(spinUntil([&] { return w.hello->reasons.size() == 1; }));
    }
}

} // namespace
} // namespace bervasto
