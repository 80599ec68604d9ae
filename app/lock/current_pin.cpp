#include "app/lock/current_pin.h"

#include "app/lock/lock_screen_model.h"
#include "core/security/app_lock.h"

#include <QCoro/QCoroTask>

namespace bervasto::lockui {

QCoro::Task<QString> checkCurrentPin(AppLock& lock, QString pin)
{
    if (!co_await lock.isPinSet())
        co_return QString();
    if (co_await lock.verifyPin(pin))
        co_return QString();
    const bool lockedOut = co_await lock.isLockedOut();
    co_return lockedOut ? LockScreenModel::kLockedOutText : LockScreenModel::kWrongPinText;
}

QCoro::Task<QString> currentPinLockoutText(AppLock& lock)
{
    if (!co_await lock.isPinSet())
        co_return QString();
    const bool lockedOut = co_await lock.isLockedOut();
    co_return lockedOut ? LockScreenModel::kLockedOutText : QString();
}

} // namespace bervasto::lockui
