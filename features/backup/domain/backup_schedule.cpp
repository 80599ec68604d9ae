/*
 * Names backup files by day, writes and reads the stored last-backup time, and applies the
 * reminder rule.
 */
#include "features/backup/domain/backup_schedule.h"

namespace bervasto {

QString backupFileName(QDate day)
{
    return QStringLiteral("bervasto-backup-%1-%2-%3.db")
        .arg(day.year())
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

QString lastBackupText(const QDateTime& at)
{
    // Written in local time with no zone, so parseLastBackup reads it back as local time.
    return at.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

std::optional<QDateTime> parseLastBackup(QStringView text)
{
    const QDateTime at = QDateTime::fromString(text.toString(), Qt::ISODateWithMs);
    if (!at.isValid())
        return std::nullopt;
    return at;
}

bool isBackupDue(bool hasClientsOrCases, const std::optional<QDateTime>& lastBackup, const QDateTime& now)
{
    if (!hasClientsOrCases)
        return false;
    if (!lastBackup)
        return true;
    // A lastBackup later than now gives a negative span, so no reminder.
    return lastBackup->msecsTo(now) > kBackupDueAfterMillis;
}

} // namespace bervasto
