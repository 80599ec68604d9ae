#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QTimer>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace bervasto {

namespace di {
class ProviderContainer;
}

// The state behind AppLockGate: what covers the window (the splash while the PIN state loads or
// failed, the lock screen while a PIN is set and the program is locked), the idle lock (one poll
// every `pollInterval`, the lock at the tenth poll in a row without input, input counted for the
// whole window and for every window opened over it: the print preview, a file dialog) and the
// lock when the window is minimised or hidden. When the lock screen comes up, the windows opened
// over it are closed (a dialog as cancelled), and one that opens while it is up is closed at once:
// nothing stays readable beside the lock.
class AppLockGateModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QWindow* window READ window WRITE setWindow NOTIFY windowChanged)
    // The item that covers the window: while it shows, assistive technology reads only it.
    Q_PROPERTY(QQuickItem* coverItem READ coverItem WRITE setCoverItem NOTIFY coverItemChanged)
    Q_PROPERTY(Cover cover READ cover NOTIFY coverChanged)
    Q_PROPERTY(bool unlocked READ unlocked NOTIFY unlockedChanged)
    Q_PROPERTY(int idleCount READ idleCount NOTIFY idleCountChanged)
    Q_PROPERTY(int pollsToLock READ pollsToLock CONSTANT)
    Q_PROPERTY(int pollInterval READ pollInterval WRITE setPollInterval NOTIFY pollIntervalChanged)
    Q_PROPERTY(bool foreground READ foreground NOTIFY foregroundChanged)

public:
    enum Cover { NoCover, SplashCover, LockCover };
    Q_ENUM(Cover)

    static constexpr int kPollMillis = 30'000;
    static constexpr int kPollsToLock = 10;

    // The poll interval a new gate starts with: kPollMillis, unless BERVASTO_IDLE_POLL_MS holds a
    // positive whole number of milliseconds below it (the end-to-end tests' short idle time).
    static int startPollInterval();

    // For QML: the container comes from the engine (setUpLockModule) when the object is complete.
    explicit AppLockGateModel(QObject* parent = nullptr);
    // Starts at once over `container`.
    explicit AppLockGateModel(di::ProviderContainer& container, QObject* parent = nullptr);
    ~AppLockGateModel() override;

    QWindow* window() const { return window_; }
    void setWindow(QWindow* window);
    QQuickItem* coverItem() const { return coverItem_; }
    void setCoverItem(QQuickItem* item);
    Cover cover() const { return cover_; }
    bool unlocked() const { return unlocked_; }
    int idleCount() const { return idleCount_; }
    int pollsToLock() const { return kPollsToLock; }
    int pollInterval() const { return poll_.interval(); }
    void setPollInterval(int millis);
    bool foreground() const { return foreground_; }

    // One poll of the idle timer.
    Q_INVOKABLE void checkIdle();
    // Input: the idle count starts again.
    Q_INVOKABLE void touch();
    Q_INVOKABLE void lock();

    void classBegin() override { }
    void componentComplete() override;

signals:
    void windowChanged();
    void coverItemChanged();
    void coverChanged();
    void unlockedChanged();
    void idleCountChanged();
    void pollIntervalChanged();
    void foregroundChanged();
    // The window came back into view (shown, restored).
    void resumed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Links;

    void start(di::ProviderContainer& container);
    void setIdleCount(int count);
    void updateCover();
    void onVisibilityChanged();
    bool countsAsOurs(QObject* watched) const;
    void closeOtherWindowsSoon();
    void closeOtherWindows();

    di::ProviderContainer* container_ = nullptr;
    std::unique_ptr<Links> links_;
    QPointer<QWindow> window_;
    QPointer<QQuickItem> coverItem_;
    QMetaObject::Connection visibilityConnection_;
    bool closing_ = false;
    QTimer poll_;
    Cover cover_ = SplashCover;
    bool pinKnown_ = false;
    bool pinSet_ = false;
    bool unlocked_ = false;
    bool foreground_ = false;
    int idleCount_ = 0;
};

} // namespace bervasto
