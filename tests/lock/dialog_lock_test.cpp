// The lock over a dialog the real file-selection plug-in opens over the program's window.

#include "app/lock/app_lock_gate_model.h"
#include "bervasto/channels/channel_hub.h"
#include "core/platform/file_selector_client.h"
#include "file_selector/file_selector_plugin.h"
#include "lock/lock_world.h"

#include <QKeyEvent>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace bervasto {
namespace {

using test::LockWorld;
using test::spinUntil;

TEST(LockOverAFileDialog, InputThereCountsAndTheLockCancelsIt)
{
    QQuickWindow main;
    main.resize(300, 300);
    main.show();
    channels::ChannelHub hub;
    plugins::FileSelectorPlugin plugin(hub.platform(), &main);
    platform::FileSelectorClient client(hub.module());
    LockWorld w;
    w.setPin(QStringLiteral("2468"));
    AppLockGateModel gate(w.container);
    gate.setWindow(&main);
    // Waiting for the lock cover shows the PIN state has loaded, so the unlock that follows leaves
    // the gate open.
    ASSERT_TRUE(spinUntil([&] { return gate.cover() == AppLockGateModel::LockCover; }));
    w.unlock();

    QTemporaryDir dir;
    auto picked = client.openFile({ QStringLiteral("اختر صورة"), dir.path(), {} });
    // The dialog opens asynchronously, so the test spins until the plug-in reports it visible.
    ASSERT_TRUE(spinUntil([&] { return plugin.dialog() && plugin.dialog()->isVisible(); }));
    QWindow* dialog = plugin.dialog()->windowHandle();
    ASSERT_NE(dialog, nullptr);

    // After five idle polls, a single key sent to the dialog's own window must bring the count
    // back to zero.
    for (int i = 0; i < 5; ++i)
        gate.checkIdle();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog, &key);
    EXPECT_EQ(gate.idleCount(), 0) << "a key in the file dialog";

    // Locking must close the dialog. Its pending request then completes with no file, as a cancel,
    // while the main window stays shown under the lock cover.
    gate.lock();
    ASSERT_TRUE(spinUntil([&] { return !plugin.dialog(); })) << "the file dialog is still open under the lock";
    EXPECT_EQ(test::await(std::move(picked)), std::nullopt) << "the dialog ends as cancelled";
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(gate.cover(), AppLockGateModel::LockCover);
}

} // namespace
} // namespace bervasto
