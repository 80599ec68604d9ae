#pragma once

// The QObjects of the lock's Qt Quick Tests, kept to Qt headers so moc never parses the container.

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QQmlEngine;

namespace bervasto {

namespace test {
struct LockWorld;
}

// Lets a QML test set up and inspect the lock's world: a fresh container over an in-memory key
// store and a fake Windows Hello for each reset(), bound to the test's engine.
class LockTestControl : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool holdReads READ holdReads WRITE setHoldReads NOTIFY changed)
    Q_PROPERTY(bool failReads READ failReads WRITE setFailReads NOTIFY changed)
    Q_PROPERTY(bool helloConfirms READ helloConfirms WRITE setHelloConfirms NOTIFY changed)
    Q_PROPERTY(int prompts READ prompts NOTIFY changed)
    Q_PROPERTY(QString outputDir READ outputDir CONSTANT)
    // The PIN states ("loading", "error", "set", "not set") heard since watchPinSet().
    Q_PROPERTY(QStringList pinStates READ pinStates NOTIFY pinStatesChanged)

public:
    LockTestControl(QQmlEngine& engine, QString outputDir);
    ~LockTestControl() override;

    // A new world: a PIN ("2468") or none, Windows Hello available or not. Objects made after it
    // use it; the earlier worlds live on for the objects that use them.
    Q_INVOKABLE void reset(bool pinSet, bool windowsHello);
    Q_INVOKABLE bool unlocked() const;
    Q_INVOKABLE void lock();
    Q_INVOKABLE void unlock();
    Q_INVOKABLE void invalidatePinSet();
    // Whether the stored hash is that of `pin` (counts no attempt).
    Q_INVOKABLE bool storedPinIs(const QString& pin) const;
    Q_INVOKABLE QString attempts() const;
    // Types `text` into the focused window as a keyboard would, one key per character (any
    // script, unlike the test's keyClick).
    Q_INVOKABLE void type(const QString& text);
    // Whether `path` holds a picture that is not empty.
    Q_INVOKABLE bool isPicture(const QString& path) const;
    // Listens to the current world's PIN state from now on, after the gate made before this call:
    // once a state shows in pinStates, every listener made earlier has heard it too.
    Q_INVOKABLE void watchPinSet();

    bool holdReads() const;
    void setHoldReads(bool hold);
    bool failReads() const;
    void setFailReads(bool fail);
    bool helloConfirms() const;
    void setHelloConfirms(bool confirms);
    int prompts() const;
    QString outputDir() const { return outputDir_; }
    QStringList pinStates() const { return pinStates_; }

signals:
    void changed();
    void pinStatesChanged();

private:
    QQmlEngine& engine_;
    QString outputDir_;
    std::vector<std::unique_ptr<test::LockWorld>> worlds_;
    struct Held;
    std::vector<std::shared_ptr<Held>> held_;
    struct Watch;
    std::unique_ptr<Watch> watch_;
    QStringList pinStates_;
};

class LockQuickSetup : public QObject {
    Q_OBJECT
public:
    LockQuickSetup();
    ~LockQuickSetup() override;

public slots: // NOLINT(readability-redundant-access-specifiers): moc finds slots by this section.
    void applicationAvailable();
    void qmlEngineAvailable(QQmlEngine* engine);

private:
    std::vector<std::unique_ptr<LockTestControl>> controls_;
};

} // namespace bervasto
