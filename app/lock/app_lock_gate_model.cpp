#include "app/lock/app_lock_gate_model.h"

#include "app/lock/covered_accessibility.h"
#include "app/lock/lock_module.h"
#include "bervasto/base/errors.h"
#include "core/di/container.h"
#include "core/security/lock_providers.h"
#include "core/util/integers.h"

#include <QEvent>
#include <QQuickWindow>

namespace bervasto {

struct AppLockGateModel::Links {
    Subscription pinSet;
    Subscription unlocked;
};

AppLockGateModel::AppLockGateModel(QObject* parent)
    : QObject(parent)
    , links_(std::make_unique<Links>())
{
    poll_.setInterval(startPollInterval());
    connect(&poll_, &QTimer::timeout, this, &AppLockGateModel::checkIdle);
}

int AppLockGateModel::startPollInterval()
{
    const QString text = qEnvironmentVariable("BERVASTO_IDLE_POLL_MS");
    if (text.isEmpty())
        return kPollMillis;
    try {
        const qint64 millis = parseInt64(text);
        // Only ever shorter: the setting can never keep the program unlocked longer.
        return millis > 0 && millis < kPollMillis ? int(millis) : kPollMillis;
    } catch (const FormatException&) {
        return kPollMillis;
    }
}

AppLockGateModel::AppLockGateModel(di::ProviderContainer& container, QObject* parent)
    : AppLockGateModel(parent)
{
    start(container);
}

AppLockGateModel::~AppLockGateModel()
{
    poll_.stop();
    links_->pinSet.cancel();
    links_->unlocked.cancel();
    if (window_)
        window_->removeEventFilter(this);
}

void AppLockGateModel::componentComplete()
{
    if (!container_)
        if (di::ProviderContainer* container = lockui::containerOf(this))
            start(*container);
}

void AppLockGateModel::start(di::ProviderContainer& container)
{
    if (container_)
        return;
    container_ = &container;
    try {
        links_->pinSet = container.listen(
            applock::pinSetProvider,
            [this](const di::AsyncValue<bool>& state) {
                // A reload keeps the value it had; a failure covers like a load.
                pinKnown_ = state.hasValue() && !state.hasError();
                pinSet_ = pinKnown_ && *state.value;
                updateCover();
            },
            /*fireImmediately=*/true);
        links_->unlocked = container.listen(
            applock::unlockedProvider,
            [this](bool unlocked) {
                if (unlocked == unlocked_)
                    return;
                unlocked_ = unlocked;
                if (unlocked)
                    touch();
                emit unlockedChanged();
                updateCover();
            },
            /*fireImmediately=*/true);
    } catch (...) {
        // The container has ended: the splash stays.
    }
    poll_.start();
}

void AppLockGateModel::setCoverItem(QQuickItem* item)
{
    if (item == coverItem_)
        return;
    coverItem_ = item;
    setWindowCover(qobject_cast<QQuickWindow*>(window_.data()), item);
    emit coverItemChanged();
}

void AppLockGateModel::setWindow(QWindow* window)
{
    if (window == window_)
        return;
    if (window_) {
        window_->removeEventFilter(this);
        disconnect(visibilityConnection_);
        setWindowCover(qobject_cast<QQuickWindow*>(window_.data()), nullptr);
    }
    window_ = window;
    setWindowCover(qobject_cast<QQuickWindow*>(window_.data()), coverItem_);
    if (window_) {
        window_->installEventFilter(this);
        visibilityConnection_
            = connect(window_, &QWindow::visibilityChanged, this, &AppLockGateModel::onVisibilityChanged);
    }
    const bool foreground = lockui::isForeground(window_);
    if (foreground != foreground_) {
        foreground_ = foreground;
        emit foregroundChanged();
    }
    emit windowChanged();
}

void AppLockGateModel::setPollInterval(int millis)
{
    if (millis <= 0 || millis == poll_.interval())
        return;
    poll_.setInterval(millis); // restarts a running timer
    emit pollIntervalChanged();
}

void AppLockGateModel::checkIdle()
{
    if (pinKnown_ && pinSet_ && unlocked_) {
        setIdleCount(idleCount_ + 1);
        if (idleCount_ >= kPollsToLock)
            lock();
    } else {
        setIdleCount(0);
    }
}

void AppLockGateModel::touch()
{
    setIdleCount(0);
}

void AppLockGateModel::lock()
{
    if (!container_)
        return;
    try {
        container_->notifier(applock::unlockedProvider).lock();
    } catch (...) {
        // The container has ended.
    }
}

void AppLockGateModel::setIdleCount(int count)
{
    if (count == idleCount_)
        return;
    idleCount_ = count;
    emit idleCountChanged();
}

void AppLockGateModel::updateCover()
{
    const Cover cover = !pinKnown_ ? SplashCover : pinSet_ && !unlocked_ ? LockCover : NoCover;
    if (cover == cover_)
        return;
    cover_ = cover;
    emit coverChanged();
}

void AppLockGateModel::onVisibilityChanged()
{
    const QWindow::Visibility visibility = window_ ? window_->visibility() : QWindow::Hidden;
    // Hidden or minimised locks at once, PIN or not; losing the focus does not.
    if (visibility == QWindow::Hidden || visibility == QWindow::Minimized)
        lock();
    const bool foreground = lockui::isForeground(window_);
    if (foreground == foreground_)
        return;
    foreground_ = foreground;
    emit foregroundChanged();
    if (foreground)
        emit resumed();
}

bool AppLockGateModel::eventFilter(QObject* watched, QEvent* event)
{
    // Watches only: every event still reaches the window.
    if (watched == window_) {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::NativeGesture: touch(); break;
        default: break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace bervasto

#include "moc_app_lock_gate_model.cpp"
