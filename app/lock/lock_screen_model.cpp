/*
 * Drives one showing of the lock screen. A container, given to the constructor or found once QML
 * completes the object, feeds the Windows Hello button state and supplies the AppLock used by the
 * PIN check and by Windows Hello. The window property is watched for its first frame while in view
 * and for its return to view; either one starts the single automatic prompt, which prompted_
 * guards. Each check runs as a coroutine that guards this with a QPointer, because the unlock it
 * causes may destroy the screen while the coroutine still runs.
 */
#include "app/lock/lock_screen_model.h"

#include "app/lock/lock_module.h"
#include "core/di/container.h"
#include "core/providers/lock_providers.h"
#include "core/security/app_lock.h"

#include <QCoro/QCoroTask>

namespace bervasto {

// Holds the provider subscription. The destructor cancels it because its listener captures this.
struct LockScreenModel::Links {
    Subscription biometricAvailable;
};

LockScreenModel::LockScreenModel(QObject* parent)
    : QObject(parent)
    , links_(std::make_unique<Links>())
{
}

LockScreenModel::LockScreenModel(di::ProviderContainer& container, QObject* parent)
    : LockScreenModel(parent)
{
    start(container);
}

LockScreenModel::~LockScreenModel()
{
    links_->biometricAvailable.cancel();
}

void LockScreenModel::componentComplete()
{
    // Only the QML path arrives here without a container. When none is found, the model stays
    // inert.
    if (!container_)
        if (di::ProviderContainer* container = lockui::containerOf(this))
            start(*container);
}

void LockScreenModel::start(di::ProviderContainer& container)
{
    // Repeat calls keep the first container, so the subscription and the window watch are set up
    // only once.
    if (container_)
        return;
    container_ = &container;
    try {
        // fireImmediately applies the current state at once. An unchanged value emits nothing:
        // loading and then false keeps false without a signal.
        links_->biometricAvailable = container.listen(
            applock::biometricAvailableProvider,
            [this](const di::AsyncValue<bool>& state) {
                // While it loads (or when it failed) there is no button.
                const bool available = state.valueOr(false) && !state.hasError();
                if (available == biometricAvailable_)
                    return;
                biometricAvailable_ = available;
                emit biometricAvailableChanged();
            },
            /*fireImmediately=*/true);
    } catch (...) {
        // The container has ended: no button.
    }
    // The window may have been set before the container, and watching it needs both, so it is
    // tried again here.
    watchWindow();
}

void LockScreenModel::setWindow(QQuickWindow* window)
{
    if (window == window_)
        return;
    // The old window's connections are dropped first, so its frames and visibility no longer
    // prompt. watchWindow then connects to the new window, or does nothing when it is null.
    if (window_) {
        disconnect(frameConnection_);
        disconnect(visibilityConnection_);
    }
    window_ = window;
    emit windowChanged();
    watchWindow();
}

void LockScreenModel::watchWindow()
{
    // Live connections mean the window is already watched; this stops start and setWindow from
    // connecting twice.
    if (!window_ || !container_ || frameConnection_ || visibilityConnection_)
        return;
    // Seeds the last known state, so only a change from hidden or minimised to visible counts as a
    // return.
    wasForeground_ = lockui::isForeground(window_);
    // The first-frame prompt is offered once per model; a replacement window does not get another.
    if (!framed_) {
        // frameSwapped comes from the render thread: queued to this one.
        frameConnection_ = connect(
            window_, &QQuickWindow::frameSwapped, this,
            [this] {
                // Disconnects itself at once, so only the first frame is handled.
                disconnect(frameConnection_);
                framed_ = true;
                if (lockui::isForeground(window_))
                    autoPrompt();
            },
            Qt::QueuedConnection);
    }
    // Told by the signal, not read from window_: it also comes while the window is being
    // destroyed, when the object is no longer a QQuickWindow.
    visibilityConnection_ = connect(window_, &QWindow::visibilityChanged, this, [this](QWindow::Visibility visibility) {
        const bool foreground = visibility != QWindow::Hidden && visibility != QWindow::Minimized;
        // Minimized then Windowed gives resumed true. Windowed then FullScreen gives false,
        // because the window was already in view.
        const bool resumed = foreground && !wasForeground_;
        wasForeground_ = foreground;
        if (resumed)
            autoPrompt();
    });
}

void LockScreenModel::submit(const QString& pin)
{
    runSubmit(pin);
}

void LockScreenModel::biometric()
{
    if (biometricRunning_)
        return;
    runBiometric();
}

void LockScreenModel::autoPrompt()
{
    // The automatic prompt runs once per model, however often the first frame and returns to view
    // call it.
    if (prompted_)
        return;
    prompted_ = true;
    emit promptedChanged();
    runAutoPrompt();
}

// Every step catches: a failure of the store leaves the screen as it was, without a message.
QCoro::Task<void> LockScreenModel::runSubmit(QString pin)
{
    const QPointer<LockScreenModel> self(this);
    // checks_ counts overlapping submits, so checking stays true until the last one ends. Two
    // quick submits go 0→1 (signal), 1→2, 2→1, then 1→0 (signal).
    ++checks_;
    if (checks_ == 1)
        emit checkingChanged();
    auto done = [self] {
        if (self && --self->checks_ == 0)
            emit self->checkingChanged();
    };
    try {
        if (!container_)
            throw di::ProviderException(QStringLiteral("The lock screen has no container"));
        const std::shared_ptr<AppLock> lock = container_->read(applock::appLockProvider);
        const bool matches = co_await lock->verifyPin(pin);
        if (!self)
            co_return;
        if (matches) {
            // Checking ends before unlock, because unlock may destroy the model.
            done();
            unlock();
            co_return;
        }
        // The lockout is asked only after a mismatch, to choose between the two texts.
        const bool lockedOut = co_await lock->isLockedOut();
        if (!self)
            co_return;
        const QString text = lockedOut ? kLockedOutText : kWrongPinText;
        if (text != errorText_) {
            errorText_ = text;
            emit errorTextChanged();
        }
        emit clearField();
    } catch (...) {
    }
    done();
}

QCoro::Task<void> LockScreenModel::runBiometric()
{
    const QPointer<LockScreenModel> self(this);
    // Set before the first await, so biometric and runAutoPrompt see it while the prompt waits.
    biometricRunning_ = true;
    try {
        if (!container_)
            throw di::ProviderException(QStringLiteral("The lock screen has no container"));
        const std::shared_ptr<AppLock> lock = container_->read(applock::appLockProvider);
        const bool confirmed = co_await lock->unlockWithBiometrics();
        if (!self)
            co_return;
        // Cleared before unlock, which may destroy the model.
        biometricRunning_ = false;
        if (confirmed)
            unlock();
        co_return;
    } catch (...) {
    }
    if (self)
        biometricRunning_ = false;
}

QCoro::Task<void> LockScreenModel::runAutoPrompt()
{
    const QPointer<LockScreenModel> self(this);
    bool available = false;
    try {
        if (!container_)
            co_return;
        const std::shared_ptr<AppLock> lock = container_->read(applock::appLockProvider);
        // Asks the lock itself rather than reading biometricAvailable_, which may still be
        // loading.
        available = co_await lock->biometricsAvailable();
    } catch (...) {
        co_return;
    }
    // Checked again after the await, because a press of the button may have started a prompt
    // meanwhile.
    if (self && available && !self->biometricRunning_)
        co_await self->runBiometric();
}

void LockScreenModel::unlock()
{
    // The gate may take this screen away while the flag changes.
    const QPointer<LockScreenModel> self(this);
    try {
        // Only reached from runSubmit and runBiometric after they found container_ set. When the
        // notifier throws, unlocked is not sent.
        container_->notifier(applock::unlockedProvider).unlock();
    } catch (...) {
        return;
    }
    if (self)
        emit unlocked();
}

} // namespace bervasto

#include "moc_lock_screen_model.cpp"
