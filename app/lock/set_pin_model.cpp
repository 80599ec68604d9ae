#include "app/lock/set_pin_model.h"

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
}

void SetPinModel::componentComplete()
{
    if (!container_)
        container_ = lockui::containerOf(this);
}

void SetPinModel::save(const QString& pin, const QString& confirmation)
{
    if (saving_)
        return;
    if (pin.size() < kMinimumLength) {
        setErrorText(kTooShortText);
        return;
    }
    if (confirmation != pin) {
        setErrorText(kMismatchText);
        return;
    }
    runSave(pin);
}

QCoro::Task<void> SetPinModel::runSave(QString pin)
{
    const QPointer<SetPinModel> self(this);
    di::ProviderContainer* container = container_;
    setSaving(true);
    try {
        if (!container)
            throw di::ProviderException(QStringLiteral("The PIN sheet has no container"));
        const std::shared_ptr<AppLock> lock = container->read(applock::appLockProvider);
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

void SetPinModel::setSaving(bool saving)
{
    if (saving == saving_)
        return;
    saving_ = saving;
    emit savingChanged();
}

} // namespace bervasto

#include "moc_set_pin_model.cpp"
