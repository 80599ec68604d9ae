#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace QCoro {
template <typename T> class Task;
}

namespace bervasto {

namespace di {
class ProviderContainer;
}

// The PIN sheet's save: at least four characters, the confirmation equal, the current PIN when one
// is set (checked like the lock screen's, lockout included), then the new PIN is stored, the PIN
// state read again and the program unlocked.
class SetPinModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    // A PIN is set: the sheet asks for it first.
    Q_PROPERTY(bool currentNeeded READ currentNeeded NOTIFY currentNeededChanged)
    Q_PROPERTY(QString currentErrorText READ currentErrorText NOTIFY currentErrorTextChanged)

public:
    static constexpr int kMinimumLength = 4;
    static inline const QString kTooShortText = QStringLiteral("الرقم السري ٤ أرقام على الأقل");
    static inline const QString kMismatchText = QStringLiteral("الرقمان غير متطابقين");
    static inline const QString kSavedNote = QStringLiteral("تم تعيين الرقم السري");
    static inline const QString kSaveFailedText = QStringLiteral("تعذّر حفظ الرقم السري، حاول مرة أخرى");

    explicit SetPinModel(QObject* parent = nullptr);
    explicit SetPinModel(di::ProviderContainer& container, QObject* parent = nullptr);

    QString errorText() const { return errorText_; }
    bool saving() const { return saving_; }
    bool currentNeeded() const { return currentNeeded_; }
    QString currentErrorText() const { return currentErrorText_; }
    Q_INVOKABLE QString savedNote() const { return kSavedNote; }

    // Ignored while a save runs. `current` is checked only while a PIN is set.
    Q_INVOKABLE void save(const QString& current, const QString& pin, const QString& confirmation);

    void classBegin() override { }
    void componentComplete() override;

signals:
    void errorTextChanged();
    void savingChanged();
    void currentNeededChanged();
    void currentErrorTextChanged();
    // The current PIN was refused: the view empties its field.
    void clearCurrent();
    // The new PIN is stored: the sheet closes and shows the note.
    void saved();

private:
    QCoro::Task<void> runStart();
    QCoro::Task<void> runSave(QString current, QString pin);
    void setErrorText(const QString& text);
    void setCurrentErrorText(const QString& text);
    void setSaving(bool saving);

    di::ProviderContainer* container_ = nullptr;
    QString errorText_;
    bool saving_ = false;
    bool currentNeeded_ = false;
    QString currentErrorText_;
};

} // namespace bervasto
