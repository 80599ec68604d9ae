/*
 * Exercises the lock gate model against a LockWorld, whose container and store hold the PIN state
 * and the unlocked flag the gate reads. The cover is chosen once the PIN state loads. Idle polls
 * count up and lock at the tenth, while input to the program's window, or to a window opened over
 * it, resets the count. Minimising or hiding the window locks at once, and the lock closes shown
 * windows opened over the program's window. UnlockedGate brings a gate to the unlocked, uncovered
 * state that most tests start from.
 */
#include "app/lock/app_lock_gate_model.h"
#include "lock/lock_world.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QWheelEvent>

#include <functional>

#include <gtest/gtest.h>

namespace bervasto {
namespace {

using Cover = AppLockGateModel::Cover;
using test::LockWorld;
using test::spinUntil;

// One row of the table: whether a PIN is set, whether the store fails, whether the flag is
// unlocked before the gate is made, and the cover expected once the state has loaded.
struct CoverCase {
    const char* name;
    bool pinSet;
    bool storeFails;
    bool unlocked;
    Cover expected;
};

class GateCoverTest : public ::testing::TestWithParam<CoverCase> { };

TEST_P(GateCoverTest, CoversAsThePinStateAndTheFlagSay)
{
    const CoverCase& c = GetParam();
    LockWorld w;
    if (c.pinSet)
        w.setPin(QStringLiteral("2468"));
    // An async store answers later, so the gate's first look sees the state still loading and
    // shows the splash.
    w.store->async = true;
    if (c.storeFails)
        w.store->failure = QStringLiteral("keyring locked");
    if (c.unlocked)
        w.unlock();

    AppLockGateModel gate(w.container);
    EXPECT_EQ(gate.cover(), AppLockGateModel::SplashCover) << "while the PIN state loads";
    ASSERT_TRUE(spinUntil([&] { return !w.container.read(applock::pinSetProvider).loading; }));
    // The flush lets the loaded state reach the gate before its cover is read.
    w.container.flush();
    EXPECT_EQ(gate.cover(), c.expected);
    EXPECT_EQ(gate.unlocked(), c.unlocked);
}

// A failing store keeps the splash even when unlocked. Without a PIN there is no cover, and with a
// PIN the flag picks lock or none.
INSTANTIATE_TEST_SUITE_P(Table, GateCoverTest,
    ::testing::Values(CoverCase { "Failed", true, true, false, AppLockGateModel::SplashCover },
        CoverCase { "FailedUnlocked", true, true, true, AppLockGateModel::SplashCover },
        CoverCase { "NoPin", false, false, false, AppLockGateModel::NoCover },
        CoverCase { "NoPinUnlocked", false, false, true, AppLockGateModel::NoCover },
        CoverCase { "Locked", true, false, false, AppLockGateModel::LockCover },
        CoverCase { "Unlocked", true, false, true, AppLockGateModel::NoCover }),
    [](const auto& info) { return std::string(info.param.name); });

// A gate over a set PIN, unlocked, with the PIN state read.
struct UnlockedGate {
    LockWorld w;
    // Declared after w, so the container already exists when the gate is built from it.
    AppLockGateModel gate { w.container };
    UnlockedGate()
    {
        w.setPin(QStringLiteral("2468"));
        // The lock cover shows the PIN state has loaded, so unlocking now yields no cover.
        EXPECT_TRUE(spinUntil([&] { return gate.cover() == AppLockGateModel::LockCover; }));
        w.unlock();
        EXPECT_EQ(gate.cover(), AppLockGateModel::NoCover);
    }
};

TEST(GateIdleTest, TheTenthPollWithoutInputLocks)
{
    UnlockedGate g;
    // Polls one to nine each count up without locking.
    for (int poll = 1; poll < 10; ++poll) {
        g.gate.checkIdle();
        EXPECT_EQ(g.gate.idleCount(), poll);
        EXPECT_TRUE(g.w.unlocked()) << "poll " << poll;
    }
    // The tenth poll locks. The count stays at 10 until the next poll, which starts over at zero
    // because the gate is locked.
    g.gate.checkIdle();
    EXPECT_FALSE(g.w.unlocked());
    EXPECT_EQ(g.gate.cover(), AppLockGateModel::LockCover);
    EXPECT_EQ(g.gate.idleCount(), 10) << "not reset at the lock itself";
    g.gate.checkIdle();
    EXPECT_EQ(g.gate.idleCount(), 0) << "locked: the count starts over";
}

TEST(GateIdleTest, NoCountWithoutAPinWhileLockedOrLoading)
{
    {
        // Without a PIN, twelve polls count nothing.
        LockWorld w; // no PIN
        AppLockGateModel gate(w.container);
        ASSERT_TRUE(spinUntil([&] { return gate.cover() == AppLockGateModel::NoCover; }));
        w.unlock();
        for (int i = 0; i < 12; ++i)
            gate.checkIdle();
        EXPECT_EQ(gate.idleCount(), 0);
        EXPECT_TRUE(w.unlocked()) << "idling never locks without a PIN";
    }
    {
        LockWorld w;
        w.setPin(QStringLiteral("2468"));
        w.store->async = true;
        // Invalidating with an async store leaves the gate's first read still running when the
        // gate is built.
        w.container.invalidate(applock::pinSetProvider);
        w.unlock();
        AppLockGateModel gate(w.container); // its first read is still running
        gate.checkIdle();
        EXPECT_EQ(gate.idleCount(), 0);
        ASSERT_TRUE(spinUntil([&] { return gate.cover() == AppLockGateModel::NoCover; }));
        w.relock();
        // Relocked after the load, a poll still counts nothing.
        gate.checkIdle();
        EXPECT_EQ(gate.idleCount(), 0);
    }
}

TEST(GateIdleTest, UnlockingStartsTheCountAgain)
{
    UnlockedGate g;
    for (int i = 0; i < 3; ++i)
        g.gate.checkIdle();
    g.w.relock();
    // Relocking keeps the count; only unlocking clears it.
    EXPECT_EQ(g.gate.idleCount(), 3);
    g.w.unlock();
    EXPECT_EQ(g.gate.idleCount(), 0);
}

TEST(GateIdleTest, ThePollTimerDrivesTheLock)
{
    UnlockedGate g;
    EXPECT_EQ(g.gate.pollInterval(), 30'000);
    // At 5 ms, the ten polls needed take about 50 ms, well within the 5000 ms wait.
    g.gate.setPollInterval(5);
    EXPECT_TRUE(spinUntil([&] { return !g.w.unlocked(); }, 5000));
    EXPECT_EQ(g.gate.cover(), AppLockGateModel::LockCover);
}

struct PollSettingCase {
    const char* name;
    const char* value; // nullptr: unset
    int expected;
};

class GatePollSettingTest : public ::testing::TestWithParam<PollSettingCase> { };

// Only a positive whole number of milliseconds shortens the poll; anything else keeps 30 s.
TEST_P(GatePollSettingTest, TheEnvironmentSetsTheStartInterval)
{
    const PollSettingCase& c = GetParam();
    // The variable's prior value and presence are saved, then restored right after the interval is
    // read and before the check, so later tests see the environment unchanged.
    const QByteArray before = qgetenv("BERVASTO_IDLE_POLL_MS");
    const bool wasSet = qEnvironmentVariableIsSet("BERVASTO_IDLE_POLL_MS");
    if (c.value)
        qputenv("BERVASTO_IDLE_POLL_MS", c.value);
    else
        qunsetenv("BERVASTO_IDLE_POLL_MS");
    AppLockGateModel gate;
    const int interval = gate.pollInterval();
    if (wasSet)
        qputenv("BERVASTO_IDLE_POLL_MS", before);
    else
        qunsetenv("BERVASTO_IDLE_POLL_MS");
    EXPECT_EQ(interval, c.expected);
}

// Accepted values run from 1 to 29999. The value 30000, anything larger, a value too big for an
// int, and text with a minus sign, leading space, fraction, hex prefix or no digits all keep the
// default.
INSTANTIATE_TEST_SUITE_P(Table, GatePollSettingTest,
    ::testing::Values(PollSettingCase { "Unset", nullptr, 30'000 }, PollSettingCase { "Empty", "", 30'000 },
        PollSettingCase { "Positive", "250", 250 }, PollSettingCase { "One", "1", 1 },
        PollSettingCase { "Zero", "0", 30'000 }, PollSettingCase { "Negative", "-5", 30'000 },
        PollSettingCase { "NotANumber", "fast", 30'000 }, PollSettingCase { "Fraction", "2.5", 30'000 },
        PollSettingCase { "Hex", "0x10", 30'000 }, PollSettingCase { "Spaces", " 250", 30'000 },
        PollSettingCase { "Longer", "600000", 30'000 }, PollSettingCase { "Same", "30000", 30'000 },
        PollSettingCase { "JustShorter", "29999", 29'999 }, PollSettingCase { "TooLarge", "99999999999", 30'000 }),
    [](const auto& info) { return std::string(info.param.name); });

// Records what reaches the window past the gate's filter.
class Seen : public QObject {
public:
    QList<QEvent::Type> types;
    // Records each event type in order, and returning false lets each event go on.
    bool eventFilter(QObject*, QEvent* event) override
    {
        types << event->type();
        return false;
    }
};

TEST(GateInputTest, EveryInputOfTheWindowStartsTheCountAgainAndStillArrives)
{
    UnlockedGate g;
    QQuickWindow window;
    Seen seen;
    window.installEventFilter(&seen); // installed first, so it runs after the gate's filter
    g.gate.setWindow(&window);

    const QPointF at(10, 10);
    std::vector<std::unique_ptr<QEvent>> events;
    events.push_back(
        std::make_unique<QMouseEvent>(QEvent::MouseMove, at, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier));
    events.push_back(std::make_unique<QMouseEvent>(
        QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    events.push_back(std::make_unique<QWheelEvent>(
        at, at, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false));
    events.push_back(std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
    events.push_back(std::make_unique<QKeyEvent>(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier));
    // For each input: four polls, then the event. The count must drop to zero and the event must
    // still reach the filter behind the gate's, so input is never swallowed.
    for (const auto& event : events) {
        for (int i = 0; i < 4; ++i)
            g.gate.checkIdle();
        ASSERT_EQ(g.gate.idleCount(), 4);
        seen.types.clear();
        QCoreApplication::sendEvent(&window, event.get());
        EXPECT_EQ(g.gate.idleCount(), 0) << event->type();
        EXPECT_TRUE(seen.types.contains(event->type())) << event->type();
    }
    // Something that is not input leaves the count alone.
    g.gate.checkIdle();
    // An update request is not input, so the one poll before it stays counted.
    QEvent update(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(&window, &update);
    EXPECT_EQ(g.gate.idleCount(), 1);
}

TEST(GateLifecycleTest, MinimisingOrHidingLocksAtOnceLosingFocusDoesNot)
{
    UnlockedGate g;
    QQuickWindow window;
    window.resize(200, 200);
    g.gate.setWindow(&window);
    QSignalSpy resumed(&g.gate, &AppLockGateModel::resumed);
    // The gate is not foreground before the window is shown.
    EXPECT_FALSE(g.gate.foreground());

    window.show();
    ASSERT_TRUE(spinUntil([&] { return g.gate.foreground(); }));
    // Showing the window counts as one resume.
    EXPECT_EQ(resumed.count(), 1);
    EXPECT_TRUE(g.w.unlocked()) << "showing does not lock";

    // Another window takes the focus: once the gate's window has seen itself lose it, still unlocked.
    QQuickWindow other;
    other.resize(100, 100);
    other.show();
    other.requestActivate();
    ASSERT_TRUE(spinUntil([&] { return QGuiApplication::focusWindow() == &other && !window.isActive(); }));
    EXPECT_TRUE(g.w.unlocked());

    // Minimising locks and shows the lock cover.
    window.showMinimized();
    ASSERT_TRUE(spinUntil([&] { return !g.w.unlocked(); }));
    EXPECT_FALSE(g.gate.foreground());
    EXPECT_EQ(g.gate.cover(), AppLockGateModel::LockCover);

    window.showNormal();
    ASSERT_TRUE(spinUntil([&] { return g.gate.foreground(); }));
    // Coming back counts a second resume.
    EXPECT_EQ(resumed.count(), 2);

    g.w.unlock();
    // Hiding locks as well, after a fresh unlock.
    window.hide();
    ASSERT_TRUE(spinUntil([&] { return !g.w.unlocked(); }));
}

TEST(GateLifecycleTest, MinimisingWithoutAPinClearsTheFlagWithoutACover)
{
    // Without a PIN, minimising still clears the unlocked flag, but the cover stays none.
    LockWorld w;
    AppLockGateModel gate(w.container);
    QQuickWindow window;
    window.resize(200, 200);
    gate.setWindow(&window);
    window.show();
    ASSERT_TRUE(spinUntil([&] { return gate.cover() == AppLockGateModel::NoCover && gate.foreground(); }));
    w.unlock();
    window.showMinimized();
    ASSERT_TRUE(spinUntil([&] { return !w.unlocked(); }));
    EXPECT_EQ(gate.cover(), AppLockGateModel::NoCover);
}

// Counts what reaches an object past every filter before it.
class Deliveries : public QObject {
public:
    // Mouse moves that got past every earlier filter.
    int moves = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseMove)
            ++moves;
        return false;
    }
};

void moveOver(QWindow& window)
{
    // Sends one mouse move at (1, 1), with no button, straight to the window.
    QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &move);
}

TEST(GateLifecycleTest, AGateRemovedBeforeItsWindowLeavesNoFilter)
{
    QQuickWindow window;
    Deliveries delivered;
    window.installEventFilter(&delivered);
    {
        LockWorld w;
        AppLockGateModel gone(w.container);
        gone.setWindow(&window);
        moveOver(window);
        EXPECT_EQ(gone.idleCount(), 0);
        // The move reaches the later filter once even while the gate watches.
        EXPECT_EQ(delivered.moves, 1);
    }
    // Gone, it leaves nothing watching: the input arrives once, and a gate over the window now
    // is the one that hears it.
    moveOver(window);
    // After the gate is gone, a move still arrives once, so nothing left behind intercepts it.
    EXPECT_EQ(delivered.moves, 2);
    UnlockedGate g;
    g.gate.setWindow(&window);
    // Two polls, then a move: it resets the new gate's count, and delivery counts it just once
    // more.
    for (int i = 0; i < 2; ++i)
        g.gate.checkIdle();
    moveOver(window);
    EXPECT_EQ(g.gate.idleCount(), 0);
    EXPECT_EQ(delivered.moves, 3);
}

// A window opened over the program's window (the print preview, a file dialog): it records being
// asked to close, and closes.
class OtherWindow : public QWindow {
public:
    // Counts close requests that reached the window. The base handler still runs, so the window
    // really closes.
    int closes = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++closes;
        QWindow::closeEvent(event);
    }
};

TEST(GateOtherWindowsTest, InputInAWindowOpenedOverTheWindowCountsAnUnrelatedOneDoesNot)
{
    UnlockedGate g;
    QQuickWindow main;
    g.gate.setWindow(&main);
    OtherWindow preview;
    preview.setTransientParent(&main);
    OtherWindow printDialog; // opened from the preview
    // A transient of a transient, two levels from the program's window.
    printDialog.setTransientParent(&preview);
    QQuickWindow unrelated;

    const QPointF at(5, 5);
    struct Input {
        const char* name;
        // A factory, so each send gets a fresh event that lives until the end of that statement.
        std::function<std::unique_ptr<QEvent>()> make;
    };
    const Input inputs[] = {
        { "move",
            [&] {
                return std::make_unique<QMouseEvent>(
                    QEvent::MouseMove, at, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            } },
        { "wheel",
            [&] {
                return std::make_unique<QWheelEvent>(
                    at, at, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            } },
        { "key", [] { return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier); } },
    };
    for (const Input& input : inputs) {
        SCOPED_TRACE(input.name);
        // Three polls, then input in the unrelated window leaves the count at 3, and input in the
        // preview clears it. After one more poll, input in the dialog two levels down clears it
        // again.
        for (int i = 0; i < 3; ++i)
            g.gate.checkIdle();
        QCoreApplication::sendEvent(&unrelated, input.make().get());
        EXPECT_EQ(g.gate.idleCount(), 3) << "a window not opened over it";
        QCoreApplication::sendEvent(&preview, input.make().get());
        EXPECT_EQ(g.gate.idleCount(), 0) << "input in the preview";
        g.gate.checkIdle();
        QCoreApplication::sendEvent(&printDialog, input.make().get());
        EXPECT_EQ(g.gate.idleCount(), 0) << "input in a dialog over the preview";
    }
}

TEST(GateOtherWindowsTest, TheLockClosesTheOtherWindowsAndOneOpenedBeneathItAtOnce)
{
    UnlockedGate g;
    QQuickWindow main;
    main.resize(200, 200);
    g.gate.setWindow(&main);
    main.show();
    OtherWindow preview;
    preview.setTransientParent(&main);
    preview.resize(100, 100);
    preview.show();
    OtherWindow printDialog;
    printDialog.setTransientParent(&preview);
    // Being application modal does not spare the dialog from the lock.
    printDialog.setModality(Qt::ApplicationModal);
    printDialog.resize(50, 50);
    printDialog.show();
    OtherWindow hidden; // never shown: left alone
    hidden.setTransientParent(&main);
    QQuickWindow unrelated; // not the program's window's
    unrelated.resize(100, 100);
    unrelated.show();
    // Waits until every shown window is exposed, so the lock meets them really on screen.
    ASSERT_TRUE(spinUntil(
        [&] { return main.isExposed() && preview.isExposed() && printDialog.isExposed() && unrelated.isExposed(); }));

    // Locking closes each shown window opened over the program's window, with one close each. It
    // leaves the never-shown one, the program's own window and the unrelated window alone.
    g.gate.lock();
    EXPECT_EQ(g.gate.cover(), AppLockGateModel::LockCover);
    ASSERT_TRUE(spinUntil([&] { return !preview.isVisible() && !printDialog.isVisible(); }));
    EXPECT_EQ(preview.closes, 1);
    EXPECT_EQ(printDialog.closes, 1);
    EXPECT_EQ(hidden.closes, 0);
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(unrelated.isVisible());

    // One that comes up while the lock screen shows (a dialog already on its way) goes at once.
    OtherWindow late;
    // Shown after the lock, this window must still be closed.
    late.setTransientParent(&main);
    late.resize(100, 100);
    late.show();
    ASSERT_TRUE(spinUntil([&] { return !late.isVisible(); }));
    EXPECT_EQ(late.closes, 1);

    // Unlocked, another window stays up: once it is exposed, nothing is closing it.
    g.w.unlock();
    OtherWindow afterwards;
    afterwards.setTransientParent(&main);
    afterwards.resize(100, 100);
    afterwards.show();
    ASSERT_TRUE(spinUntil([&] { return afterwards.isExposed(); }));
    // Lets any queued close run before checking that the window stayed.
    QCoreApplication::processEvents();
    EXPECT_TRUE(afterwards.isVisible());
    EXPECT_EQ(afterwards.closes, 0);
    EXPECT_TRUE(unrelated.isVisible());
}

} // namespace
} // namespace bervasto
