#pragma once

#include "core/di/provider.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

namespace bervasto {

class BackupService;
namespace di {
class ProviderContainer;
}

// The backup service over the shared database, device id and Hlc.
extern const di::Provider<std::shared_ptr<BackupService>> backupServiceProvider;
// The key store's entry of the last backup's time.
inline const QString kLastBackupKey = QStringLiteral("last_backup_at");
// The stored "last_backup_at": none when never saved or not a date-time.
extern const di::FutureProvider<std::optional<QDateTime>> lastBackupAtProvider;
// Whether the home screen reminds the user to back up (see isBackupDue). Clients or cases still
// loading count as none; a last backup not read yet counts as none.
extern const di::Provider<bool> backupDueProvider;

} // namespace bervasto
