/*
 * Backs the PIN sheet. On start it learns whether a PIN is set and reads any lockout text. save
 * checks the length and the confirmation locally, then a coroutine checks the current PIN against
 * AppLock, stores the new PIN, invalidates the PIN state and unlocks. The saving flag stays set
 * for the whole save, so further saves are ignored until it ends.
 */
#include "app/lock/set_pin_model.h"

#include "app/lock/current_pin.h"
#include "app/lock/lock_module.h"
#include "core/di/container.h"
#include "core/providers/lock_providers.h"
#include "core/security/app_lock.h"

#include <QCoro/QCoroTask>
#include <QPointer>

namespace bervasto {

SetPinModel::SetPinModel(QObject* parent)
    : QObject(parent)
{
}

SetPinModel::SetPinModel(di::ProviderContainer& container, QObject* parent)
    : QObject(parent)
    , container_(&container)
{
    // Built with a container, the start runs at once; built from QML, it waits for
    // componentComplete.
    runStart();
}

void SetPinModel::componentComplete()
{
    if (container_)
        return;
    // A null result leaves container_ null: runStart returns at once, and a later save throws and
    // shows the save-failed text.
    container_ = lockui::containerOf(this);
    runStart();
}

// Whether to ask for the current PIN, and whether it is locked out already.
QCoro::Task<void> SetPinModel::runStart()
{
    const QPointer<SetPinModel> self(this);
    di::ProviderContainer* container = container_;
    if (!container)
        co_return;
    try {
        const std::shared_ptr<AppLock> lock = container->read(applock::appLockProvider);
        const bool pinSet = co_await lock->isPinSet();
        // The lockout is read only when a PIN exists; otherwise the text is empty.
        const QString lockout = pinSet ? co_await lockui::currentPinLockoutText(*lock) : QString();
        if (!self)
            co_return;
        if (pinSet != currentNeeded_) {
            currentNeeded_ = pinSet;
            emit currentNeededChanged();
        }
        // A refusal text already set by a save that finished first is kept, not overwritten.
        if (currentErrorText_.isEmpty())
            setCurrentErrorText(lockout);
    } catch (...) {
        // The save asks the lock again.
    }
}

void SetPinModel::save(const QString& current, const QString& pin, const QString& confirmation)
{
    if (saving_)
        return;
    // Length is tested first, in QString units. "12" with the confirmation "13" shows the
    // too-short text, not the mismatch.
    if (pin.size() < kMinimumLength) {
        setErrorText(kTooShortText);
        return;
    }
    if (confirmation != pin) {
        setErrorText(kMismatchText);
        return;
    }
    setErrorText(QString());
    runSave(current, pin);
}

QCoro::Task<void> SetPinModel::runSave(QString current, QString pin)
{
    const QPointer<SetPinModel> self(this);
    // Copied to a local, so the store, the invalidation and the unlock still run if the sheet is
    // destroyed during an await.
    di::ProviderContainer* container = container_;
    // Set before any await, so save ignores calls until setSaving(false).
    setSaving(true);
    try {
        if (!container)
            throw di::ProviderException(QStringLiteral("The PIN sheet has no container"));
        const std::shared_ptr<AppLock> lock = container->read(applock::appLockProvider);
        // Asked of the lock, not of currentNeeded: a save before that is known is checked too.
        const QString refused = co_await lockui::checkCurrentPin(*lock, current);
        if (!refused.isEmpty()) {
            if (self) {
                setCurrentErrorText(refused);
                setSaving(false);
                emit clearCurrent();
            }
            co_return;
        }
        if (self)
            setCurrentErrorText(QString());
        co_await lock->setPin(pin);
        // Stored: whatever becomes of the sheet, the program knows and is unlocked.
        container->invalidate(applock::pinSetProvider);
        container->notifier(applock::unlockedProvider).unlock();
    } catch (...) {
        // The sheet stays open and says so; the earlier PIN, if any, still holds.
        if (self) {
            setErrorText(kSaveFailedText);
            setSaving(false);
        }
        co_return;
    }
    // A destroyed sheet gets no saved signal, although the PIN was stored.
    if (!self)
        co_return;
    setSaving(false);
    emit saved();
}

void SetPinModel::setErrorText(const QString& text)
{
    if (text == errorText_)
        return;
    errorText_ = text;
    emit errorTextChanged();
}

void SetPinModel::setCurrentErrorText(const QString& text)
{
    if (text == currentErrorText_)
        return;
    currentErrorText_ = text;
    emit currentErrorTextChanged();
}

void SetPinModel::setSaving(bool saving)
{
    if (saving == saving_)
        return;
    saving_ = saving;
    emit savingChanged();
}

} // namespace bervasto

#include "moc_set_pin_model.cpp"
