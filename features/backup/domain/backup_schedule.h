#pragma once

// The backup file's name and the reminder rule.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

namespace bervasto {

// A backup is due when the last one is more than this long ago (exactly 30 days is not due).
inline constexpr qint64 kBackupDueAfterMillis = 30LL * 24 * 60 * 60 * 1000;

// "bervasto-backup-2025-03-05.db": the year as it is, month and day in two digits.
QString backupFileName(QDate day);

// The local date and time as "last_backup_at" keeps it: 2025-03-05T14:07:09.123.
QString lastBackupText(const QDateTime& at);
// The stored text as a date-time; none when it is not an ISO-8601 date-time.
std::optional<QDateTime> parseLastBackup(QStringView text);

// Whether to remind: only when there are clients or cases, and then when no backup is known or
// the last is more than 30 days before now.
bool isBackupDue(bool hasClientsOrCases, const std::optional<QDateTime>& lastBackup, const QDateTime& now);

} // namespace bervasto
