#pragma once

// The QML elements of Bervasto.Settings: the settings screen's view of the theme mode, the PIN
// state, the version, and the backup export and import. The stored settings (the sync switch) are
// StoredSetting elements of Bervasto.StoredSettings.

#include "core/di/qml/qml_elements.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;

namespace QCoro {
template <typename T> class Task;
}

namespace bervasto {

// value: 0 system, 1 light, 2 dark.
class ThemeModeHandle : public bervasto::di::QmlHandle {
    Q_OBJECT
    QML_NAMED_ELEMENT(ThemeModeSetting)

public:
    Q_INVOKABLE void set(int index);

protected:
    std::shared_ptr<di::HandleSource> makeSource(di::ProviderContainer& container) override;
};

// value: whether a PIN is stored (no value while it loads or when the read failed).
// removePin(current) checks the current PIN as the lock screen does (a wrong one or a lockout sets
// currentErrorText and emits removeRefused), removes the PIN, reads the state again and then emits
// pinRemoved; when the store fails the state stays as it was and removeFailed follows. removeEnded
// comes first after every removal that was not refused.

class PinSettingHandle : public bervasto::di::QmlHandle {
    Q_OBJECT
    QML_NAMED_ELEMENT(PinSetting)
    Q_PROPERTY(bool pinSet READ pinSet NOTIFY valueChanged)
    Q_PROPERTY(bool removing READ removing NOTIFY removingChanged)
    Q_PROPERTY(QString currentErrorText READ currentErrorText NOTIFY currentErrorTextChanged)

public:
    bool pinSet() const { return value().toBool(); }
    bool removing() const { return removing_; }
    QString currentErrorText() const { return currentErrorText_; }
    Q_INVOKABLE void removePin(const QString& current);
    // As the removal is asked for: the lockout text while locked out, else nothing.
    Q_INVOKABLE void readLockout();

signals:
    void pinRemoved();
    void removeRefused();
    void removeEnded();
    void removeFailed();
    void removingChanged();
    void currentErrorTextChanged();

protected:
    std::shared_ptr<di::HandleSource> makeSource(di::ProviderContainer& container) override;

private:
    QCoro::Task<void> runRemove(QString current);
    QCoro::Task<void> runReadLockout();
    void setCurrentErrorText(const QString& text);
    bool removing_ = false;
    QString currentErrorText_;
};

// value: "الإصدار " and the version in Arabic-Indic digits ("الإصدار ١.٠.٠"); none while the version
// loads or when it cannot be read.
class VersionHandle : public bervasto::di::QmlHandle {
    Q_OBJECT
    QML_NAMED_ELEMENT(VersionSetting)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY valueChanged)

public:
    QString subtitle() const { return value().toString(); }

protected:
    std::shared_ptr<di::HandleSource> makeSource(di::ProviderContainer& container) override;
};

// The backup actions of the settings screen, with the system's file dialogs (the file-selection
// channel). The screen asks for the password; these run the rest and hand back the note to show.
class BackupActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The export builds or saves its file (not while the save dialog waits for the user).
    Q_PROPERTY(bool exporting READ exporting NOTIFY workChanged)
    // The import reads and merges the chosen file.
    Q_PROPERTY(bool importing READ importing NOTIFY workChanged)
    // The share of the running work done, from 0 to 1; -1 when it is not known.
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)

public:
    explicit BackupActions(QObject* parent = nullptr);

    bool busy() const { return busy_; }
    bool exporting() const { return work_ == Work::exporting; }
    bool importing() const { return work_ == Work::importing; }
    double progress() const { return progress_; }

    // The export with this password: builds the backup, asks where to save it, saves it, records
    // the time. Then exportFinished with the note ("" when the save dialog was cancelled).
    Q_INVOKABLE void exportBackup(const QString& password);
    // The open dialog for one file of any type: importFileChosen when one was chosen, else nothing.
    Q_INVOKABLE void chooseImportFile();
    // The merge of a chosen file: importFinished with the note.
    Q_INVOKABLE void importBackup(const QString& file, const QString& password);

signals:
    void busyChanged();
    void workChanged();
    void progressChanged();
    void exportFinished(const QString& note);
    void importFileChosen(const QString& file);
    void importFinished(const QString& note);

private:
    QCoro::Task<void> runExport(QString password);
    QCoro::Task<void> runChoose();
    QCoro::Task<void> runImport(QString file, QString password);
    void setBusy(bool busy);
    enum class Work { none, exporting, importing };
    void setWork(Work work, double progress);
    void setProgress(double progress);
    static QCoro::Task<std::optional<QString>> askSavePathFor(QPointer<BackupActions> self, QString proposedName);

    bool busy_ = false;
    Work work_ = Work::none;
    double progress_ = -1;
};

// Makes Bervasto.Settings known to the engine and registers the settings screen.
void setUpSettingsModule(QQmlEngine& engine);

} // namespace bervasto
