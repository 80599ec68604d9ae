#include "app/lock/app_lock_gate_model.h"

#include "app/lock/covered_accessibility.h"
#include "app/lock/lock_module.h"
#include "bervasto/base/errors.h"
#include "core/di/container.h"
#include "core/providers/lock_providers.h"
#include "core/util/integers.h"

#include <QEvent>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSet>

namespace bervasto {

namespace {

bool isInput(QEvent::Type type)
{
    switch (type) {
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
    case QEvent::NativeGesture: return true;
    default: return false;
    }
}

} // namespace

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
    // Every window's input and showing passes here: the program's other windows are ours too.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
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
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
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
        disconnect(visibilityConnection_);
        setWindowCover(qobject_cast<QQuickWindow*>(window_.data()), nullptr);
    }
    window_ = window;
    setWindowCover(qobject_cast<QQuickWindow*>(window_.data()), coverItem_);
    if (window_) {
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
    if (cover_ == LockCover)
        closeOtherWindowsSoon();
}

bool AppLockGateModel::countsAsOurs(QObject* watched) const
{
    // This gate's window, or one opened over it (the print preview, a file dialog, a dialog of
    // those): their windows lead back to it through their transient parents.
    if (!watched->isWindowType() || !window_)
        return false;
    for (const QWindow* window = static_cast<const QWindow*>(watched); window;
         window = window->parent(QWindow::IncludeTransients))
        if (window == window_)
            return true;
    return false;
}

void AppLockGateModel::closeOtherWindowsSoon()
{
    // Queued: the lock may engage inside a notification, and a dialog's answer must not run there.
    if (closing_)
        return;
    closing_ = true;
    QMetaObject::invokeMethod(this, &AppLockGateModel::closeOtherWindows, Qt::QueuedConnection);
}

void AppLockGateModel::closeOtherWindows()
{
    closing_ = false;
    if (cover_ != LockCover || !window_)
        return;
    // The modal one on top first (a print dialog over the preview), then the rest; a window is
    // asked once, and a dialog answers a close as cancelled.
    QSet<QWindow*> asked;
    for (;;) {
        QWindow* next = nullptr;
        QWindow* modal = QGuiApplication::modalWindow();
        if (modal && modal->isVisible() && !asked.contains(modal) && countsAsOurs(modal) && modal != window_)
            next = modal;
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (next)
                break;
            if (window != window_ && window->isVisible() && !asked.contains(window) && countsAsOurs(window))
                next = window;
        }
        if (!next)
            return;
        asked.insert(next);
        next->close();
    }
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
    // Watches only: every event still reaches its window.
    const QEvent::Type type = event->type();
    if (isInput(type)) {
        if (countsAsOurs(watched))
            touch();
    } else if (type == QEvent::Show && cover_ == LockCover && watched != window_ && countsAsOurs(watched)) {
        // A window that comes up while the lock screen is up (a dialog already on its way).
        closeOtherWindowsSoon();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace bervasto

#include "moc_app_lock_gate_model.cpp"
