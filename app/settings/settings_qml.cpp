/*
 * Implements the settings screen's QML objects. Each of the three handles binds to one provider
 * through makeSource and adds its own actions. The theme index is passed to the theme controller.
 * The PIN removal runs as a coroutine that checks the current PIN, removes it and invalidates the
 * PIN-set provider. BackupActions runs export, file choice and import as coroutines; busy_ rejects
 * new requests until the running one ends, while work_ and progress_ tell the view which job runs
 * and how far along it is. The objects' coroutines hold a QPointer to their object and touch it
 * only while it exists.
 */
#include "app/settings/settings_qml.h"

#include "app/lock/current_pin.h"
#include "app/settings/theme_mode.h"
#include "core/di/qml/qml_adaptors.h"
#include "core/di/qml/qml_scope.h"
#include "core/navigation/screen_registry.h"
#include "core/platform/file_selector_client.h"
#include "core/providers/core_providers.h"
#include "core/providers/lock_providers.h"
#include "core/security/app_lock.h"
#include "core/ui/keep_qml_module.h"
#include "core/util/formats.h"
#include "features/backup/application/backup_flows.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QQmlEngine>

BERVASTO_KEEP_QML_MODULE(Bervasto_Settings);
BERVASTO_KEEP_QML_MODULE(Bervasto_StoredSettings);

namespace bervasto {

namespace {

// Builds the subtitle from the awaited package info's version, with its digits converted by
// toArabicDigits.
const di::FutureProvider<QString> versionSubtitleProvider { "versionSubtitleProvider",
    [](di::Ref ref) -> QCoro::Task<QString> {
        const PackageInfo info = co_await ref.watchFuture(packageInfoProvider);
        co_return QStringLiteral("الإصدار ") + toArabicDigits(info.version);
    } };

// Shows the system save dialog with the backup title and the proposed name, and hands back the
// client's result unchanged.
QCoro::Task<std::optional<QString>> askSavePath(QString proposedName)
{
    const platform::FileSelectorClient files;
    platform::SaveFileOptions options;
    options.title = kBackupSaveDialogTitle;
    options.suggestedName = proposedName;
    co_return co_await files.getSavePath(options);
}

} // namespace

void ThemeModeHandle::set(int index)
{
    // The index is passed to setIndex unchecked.
    notify(themeModeProvider, &ThemeModeController::setIndex, index);
}

std::shared_ptr<di::HandleSource> ThemeModeHandle::makeSource(di::ProviderContainer& container)
{
    return di::makeHandleSource(container, themeModeProvider);
}

void PinSettingHandle::removePin(const QString& current)
{
    // A removal in progress or a missing container makes the call do nothing, with no signal.
    if (removing_ || !container())
        return;
    runRemove(current);
}

void PinSettingHandle::readLockout()
{
    if (container())
        runReadLockout();
}

QCoro::Task<void> PinSettingHandle::runReadLockout()
{
    const QPointer<PinSettingHandle> self(this);
    QString text;
    try {
        const std::shared_ptr<AppLock> lock = container()->read(applock::appLockProvider);
        // On failure the text stays empty, so the current error text is cleared rather than left
        // stale.
        text = co_await lockui::currentPinLockoutText(*lock);
    } catch (...) {
        // The removal asks the lock again.
    }
    if (self)
        setCurrentErrorText(text);
}

void PinSettingHandle::setCurrentErrorText(const QString& text)
{
    if (text == currentErrorText_)
        return;
    currentErrorText_ = text;
    emit currentErrorTextChanged();
}

QCoro::Task<void> PinSettingHandle::runRemove(QString current)
{
    const QPointer<PinSettingHandle> self(this);
    // Taken before the first await, so the invalidations below still have the container if the
    // handle is destroyed.
    di::ProviderContainer* c = container();
    removing_ = true;
    emit removingChanged();
    bool removed = false;
    bool failed = false;
    QString refused;
    try {
        const std::shared_ptr<AppLock> lock = c->read(applock::appLockProvider);
        refused = co_await lockui::checkCurrentPin(*lock, current);
        if (refused.isEmpty()) {
            co_await lock->removePin();
            c->invalidate(applock::pinSetProvider);
            removed = true;
        }
    } catch (...) {
        // The store failed: the PIN state is read again, so the switch shows what is stored.
        c->invalidate(applock::pinSetProvider);
        failed = true;
    }
    if (!self)
        co_return;
    removing_ = false;
    emit removingChanged();
    // Clears the text after an accepted removal or a store failure, and shows the refusal
    // otherwise.
    setCurrentErrorText(refused);
    if (!refused.isEmpty()) {
        emit removeRefused();
        co_return;
    }
    // The view gets removeEnded and then pinRemoved or removeFailed; a refusal sends only
    // removeRefused.
    emit removeEnded();
    if (removed)
        emit pinRemoved();
    else if (failed)
        emit removeFailed();
}

std::shared_ptr<di::HandleSource> PinSettingHandle::makeSource(di::ProviderContainer& container)
{
    return di::makeHandleSource(container, applock::pinSetProvider);
}

std::shared_ptr<di::HandleSource> VersionHandle::makeSource(di::ProviderContainer& container)
{
    return di::makeHandleSource(container, versionSubtitleProvider);
}

BackupActions::BackupActions(QObject* parent)
    : QObject(parent)
{
}

void BackupActions::exportBackup(const QString& password)
{
    // An empty password or a running job makes the call do nothing, with no finished signal.
    if (busy_ || password.isEmpty())
        return;
    runExport(password);
}

void BackupActions::chooseImportFile()
{
    if (busy_)
        return;
    runChoose();
}

void BackupActions::importBackup(const QString& file, const QString& password)
{
    if (busy_ || file.isEmpty() || password.isEmpty())
        return;
    runImport(file, password);
}

QCoro::Task<void> BackupActions::runExport(QString password)
{
    const QPointer<BackupActions> self(this);
    di::ProviderContainer* container = di::qmlContainerOf(this);
    // Without a container, the export ends at once with the not-saved note and never becomes busy.
    if (!container) {
        emit exportFinished(kBackupNotSavedNote);
        co_return;
    }
    setBusy(true);
    // Progress starts at 0 while the backup is built. The callback moves it on, and askSavePathFor
    // sets it to unknown around the dialog.
    setWork(Work::exporting, 0);
    // Each argument and the task are locals before the co_await (g++ 12: docs/coroutines.md).
    ChooseBackupTarget choose = [self](QString name) { return askSavePathFor(self, std::move(name)); };
    std::function<void(double)> progress = [self](double done) {
        if (self)
            self->setProgress(done);
    };
    auto exporting = bervasto::exportBackup(*container, password, std::move(choose), std::move(progress));
    const std::optional<QString> note = co_await exporting;
    if (!self)
        co_return;
    setWork(Work::none, -1);
    setBusy(false);
    // A missing note is sent as "".
    emit exportFinished(note.value_or(QString()));
}

QCoro::Task<void> BackupActions::runChoose()
{
    const QPointer<BackupActions> self(this);
    std::optional<QString> file;
    // Busy covers the open dialog, but work_ stays none, so neither exporting nor importing shows.
    setBusy(true);
    try {
        const platform::FileSelectorClient files;
        file = co_await files.openFile({});
    } catch (...) {
        // No dialog could be shown: as if none was chosen.
        file.reset();
    }
    if (!self)
        co_return;
    setBusy(false);
    if (file)
        emit importFileChosen(*file);
}

QCoro::Task<void> BackupActions::runImport(QString file, QString password)
{
    const QPointer<BackupActions> self(this);
    di::ProviderContainer* container = di::qmlContainerOf(this);
    if (!container) {
        emit importFinished(kBackupImportFailedNote);
        co_return;
    }
    setBusy(true);
    // Import progress stays -1, unknown, from start to end.
    setWork(Work::importing, -1);
    const QString note = co_await bervasto::importBackup(*container, file, password);
    if (!self)
        co_return;
    setWork(Work::none, -1);
    setBusy(false);
    emit importFinished(note);
}

// The save dialog waits for the user: no work is shown meanwhile; the save after it has no
// known share.
QCoro::Task<std::optional<QString>> BackupActions::askSavePathFor(QPointer<BackupActions> self, QString proposedName)
{
    // Static and given a QPointer because the export calls it later, when the object may already
    // be gone.
    if (self)
        self->setWork(Work::none, -1);
    auto asking = askSavePath(std::move(proposedName));
    std::optional<QString> chosen = co_await asking;
    // After a cancel the work stays none until runExport clears it anyway.
    if (self && chosen)
        self->setWork(Work::exporting, -1);
    co_return chosen;
}

void BackupActions::setWork(Work work, double progress)
{
    // Progress is set even when the work is unchanged, so progressChanged can fire without
    // workChanged.
    setProgress(progress);
    if (work == work_)
        return;
    work_ = work;
    emit workChanged();
}

void BackupActions::setProgress(double progress)
{
    if (progress == progress_)
        return;
    progress_ = progress;
    emit progressChanged();
}

void BackupActions::setBusy(bool busy)
{
    if (busy == busy_)
        return;
    busy_ = busy;
    emit busyChanged();
}

void setUpSettingsModule(QQmlEngine& engine)
{
    // The qrc:/ import path lets imports resolve from the resources, where the registered
    // SettingsScreen.qml sits under Bervasto/Settings.
    engine.addImportPath(QStringLiteral("qrc:/"));
    registerScreen(
        engine, QStringLiteral("SettingsScreen"), QStringLiteral("qrc:/Bervasto/Settings/SettingsScreen.qml"));
}

} // namespace bervasto

#include "moc_settings_qml.cpp"
