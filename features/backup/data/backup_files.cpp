#include "features/backup/data/backup_files.h"

#include <QFile>
#include <QSaveFile>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace bervasto {

namespace {

void openSource(QFile& in)
{
    if (!in.open(QIODevice::ReadOnly))
        throw BackupFileException(QStringLiteral("The file cannot be read: ") + in.errorString());
}

std::filesystem::path pathOf(const QString& file)
{
    return std::filesystem::path(file.toStdU16String());
}

// A backup is for this user alone wherever it goes: a new file follows the umask, and a replaced
// one keeps the old file's modes. A file system without modes (FAT) refuses, and keeps its own.
void keepPrivate([[maybe_unused]] QFileDevice& file)
{
#ifndef Q_OS_WIN
    (void)::fchmod(file.handle(), S_IRUSR | S_IWUSR);
#endif
}

// The file's bytes on the disk, so a rename cannot leave a name over a file still in the cache.
void flushToDisk(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite))
        throw BackupFileException(QStringLiteral("The file cannot be flushed: ") + f.errorString());
    keepPrivate(f);
#ifdef Q_OS_WIN
    const int flushed = _commit(f.handle());
#else
    const int flushed = ::fsync(f.handle());
#endif
    if (flushed != 0)
        throw BackupFileException(QStringLiteral("The file cannot be flushed to the disk"));
}

void copyBytes(QFile& in, QFileDevice& out)
{
    constexpr qint64 kChunk = 1 << 20;
    QByteArray chunk;
    for (;;) {
        chunk = in.read(kChunk);
        if (chunk.isEmpty()) {
            if (in.error() != QFileDevice::NoError)
                throw BackupFileException(QStringLiteral("The file cannot be read: ") + in.errorString());
            if (!in.atEnd())
                throw BackupFileException(QStringLiteral("The file cannot be read to its end"));
            return;
        }
        if (out.write(chunk) != chunk.size())
            throw BackupFileException(QStringLiteral("The file cannot be written: ") + out.errorString());
    }
}

// The same file: by device and inode where both exist, else by where the names lead.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b)
{
    std::error_code failed;
    if (std::filesystem::equivalent(a, b, failed) && !failed)
        return true;
    const std::filesystem::path left = std::filesystem::weakly_canonical(a, failed);
    if (failed)
        return false;
    const std::filesystem::path right = std::filesystem::weakly_canonical(b, failed);
    return !failed && left == right;
}

} // namespace

bool isDatabaseOrSideFile(const QString& target, const QString& database)
{
    const std::filesystem::path chosen = pathOf(target);
    // A rollback journal beside the file would be taken for a hot one and played back, or deleted,
    // at the next open: refused as well.
    for (const QString& file : { database, database + QStringLiteral("-wal"), database + QStringLiteral("-shm"),
             database + QStringLiteral("-journal") })
        if (sameFile(chosen, pathOf(file)))
            return true;
    return false;
}

void copyIntoPrivateFile(const QString& from, const QString& to)
{
    QFile in(from);
    openSource(in);
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw BackupFileException(QStringLiteral("The copy cannot be made: ") + out.errorString());
    copyBytes(in, out);
    if (!out.flush())
        throw BackupFileException(QStringLiteral("The copy cannot be written: ") + out.errorString());
}

void replaceFileAtomically(const QString& from, const QString& target, const std::function<void()>& beforeCommit)
{
    QFile in(from);
    openSource(in);
    // The bytes go to a new file beside the target, which is renamed over it once complete.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw BackupFileException(QStringLiteral("The file cannot be saved there: ") + out.errorString());
    keepPrivate(out);
    copyBytes(in, out);
    if (beforeCommit)
        beforeCommit();
    if (!out.commit())
        throw BackupFileException(QStringLiteral("The file cannot be saved there: ") + out.errorString());
}

void moveFileAtomically(const QString& from, const QString& target, const std::function<void()>& beforeCommit)
{
    flushToDisk(from);
    if (beforeCommit)
        beforeCommit();
    std::error_code failed;
    // One step where both are on one file system; elsewhere (another disk) the bytes are copied.
    std::filesystem::rename(pathOf(from), pathOf(target), failed);
    if (failed)
        replaceFileAtomically(from, target);
}

} // namespace bervasto
