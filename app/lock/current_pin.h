#pragma once

#include <QString>

namespace QCoro {
template <typename T> class Task;
}

namespace bervasto {

class AppLock;

namespace lockui {

// Before a PIN is changed or removed: the current PIN goes through the lock's own check, so it
// counts towards the lockout exactly as on the lock screen. Gives "" when the change may go on
// (it matches, or no PIN is set), else the lock screen's text for a wrong PIN or a lockout.
// A failure of the store reaches the caller.
QCoro::Task<QString> checkCurrentPin(AppLock& lock, QString pin);

// The lock screen's lockout text while a PIN is set and locked out, else "".
QCoro::Task<QString> currentPinLockoutText(AppLock& lock);

} // namespace lockui
} // namespace bervasto
