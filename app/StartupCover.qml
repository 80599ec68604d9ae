import QtQuick
import Bervasto.Ui
import Bervasto.Lock

// What the window shows while start-up still reads the keys: the lock gate's own splash, in the
// theme the program starts with, so that the shell's first frame (which the splash still covers)
// follows it without a change.
LockSplash {
    Component.onCompleted: Theme.dark = systemDark
}
