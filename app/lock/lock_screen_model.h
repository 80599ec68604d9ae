#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickWindow>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace QCoro {
template <typename T> class Task;
}

namespace bervasto {

namespace di {
class ProviderContainer;
}

// The state of one showing of the lock screen: the PIN check, its error text, the Windows Hello
// button and the one automatic Windows Hello prompt of this showing (after the first frame while
// the window is in view, or when it comes back into view).
class LockScreenModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow* window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(bool biometricAvailable READ biometricAvailable NOTIFY biometricAvailableChanged)
    Q_PROPERTY(bool prompted READ prompted NOTIFY promptedChanged)
    Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged)

public:
    static inline const QString kWrongPinText = QStringLiteral("رقم سري خاطئ");
    static inline const QString kLockedOutText = QStringLiteral("تم تجاوز عدد المحاولات، حاول لاحقًا");

    explicit LockScreenModel(QObject* parent = nullptr);
    explicit LockScreenModel(di::ProviderContainer& container, QObject* parent = nullptr);
    ~LockScreenModel() override;

    QQuickWindow* window() const { return window_; }
    void setWindow(QQuickWindow* window);
    QString errorText() const { return errorText_; }
    bool biometricAvailable() const { return biometricAvailable_; }
    bool prompted() const { return prompted_; }
    bool checking() const { return checks_ > 0; }

    // Checks the PIN exactly as typed (an empty one too); unlocks on a match, else sets the
    // error text and asks the view to clear the field.
    Q_INVOKABLE void submit(const QString& pin);
    // Windows Hello; unlocks when it confirms the user, shows nothing when not.
    Q_INVOKABLE void biometric();
    // At most once per showing: asks Windows Hello when it is available.
    Q_INVOKABLE void autoPrompt();

    void classBegin() override { }
    void componentComplete() override;

signals:
    void windowChanged();
    void errorTextChanged();
    void biometricAvailableChanged();
    void promptedChanged();
    void checkingChanged();
    void clearField();
    void unlocked();

private:
    struct Links;

    void start(di::ProviderContainer& container);
    void watchWindow();
    QCoro::Task<void> runSubmit(QString pin);
    QCoro::Task<void> runBiometric();
    QCoro::Task<void> runAutoPrompt();
    void unlock();

    di::ProviderContainer* container_ = nullptr;
    std::unique_ptr<Links> links_;
    QPointer<QQuickWindow> window_;
    QMetaObject::Connection frameConnection_;
    QMetaObject::Connection visibilityConnection_;
    QString errorText_;
    bool biometricAvailable_ = false;
    bool prompted_ = false;
    bool biometricRunning_ = false;
    bool framed_ = false;
    bool wasForeground_ = false;
    int checks_ = 0;
};

} // namespace bervasto
