#pragma once

// What the settings screen runs for a backup, without the dialogs: the screen shows the password
// and file dialogs, hands over what the user chose and shows the note these give back.

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace bervasto {

namespace di {
class ProviderContainer;
}

inline const QString kBackupSavedNote = QStringLiteral("تم حفظ النسخة الاحتياطية");
inline const QString kBackupNotSavedNote = QStringLiteral("تعذّر حفظ النسخة");
// A target that is the program's own database (or its log): refused, and not for a full disk.
inline const QString kBackupOwnDatabaseNote
    = QStringLiteral("لا يمكن حفظ النسخة فوق قاعدة بيانات البرنامج، اختر مكانًا آخر");
inline const QString kBackupImportFailedNote = QStringLiteral("كلمة المرور غير صحيحة أو الملف تالف");
// The title of the save dialog.
inline const QString kBackupSaveDialogTitle = QStringLiteral("حفظ النسخة الاحتياطية");

// "تم استيراد ٣ عنصر": the note after an import that merged `count` rows.
QString backupImportedNote(int count);

// What the password dialog gave, as both flows take it: a cancel, and an empty password, are none.
std::optional<QString> acceptedBackupPassword(const std::optional<QString>& typed);

// The save dialog: given the proposed file name, the chosen path, or none when cancelled.
using ChooseBackupTarget = std::function<QCoro::Task<std::optional<QString>>(QString proposedName)>;

// The export once the password is given: the backup is built in a private temporary folder
// (removed on every path), the user chooses where to save it, and it is put there atomically; then
// "last_backup_at" is recorded. Gives the note to show, or none when the save dialog was
// cancelled. Never fails: any failure is the note kBackupNotSavedNote. progress (optional) is told
// the share of the backup built so far, from 0 to 1.
QCoro::Task<std::optional<QString>> exportBackup(di::ProviderContainer& container, QString password,
    ChooseBackupTarget chooseTarget, std::function<void(double)> progress = {});

// The import of a chosen file with its password: the note to show. Never fails.
QCoro::Task<QString> importBackup(di::ProviderContainer& container, QString file, QString password);

// Stores `at` as "last_backup_at" and has lastBackupAtProvider read it again.
QCoro::Task<void> markBackedUp(di::ProviderContainer& container, QDateTime at);

} // namespace bervasto
