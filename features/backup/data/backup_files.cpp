#include "features/backup/data/backup_files.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <QStorageInfo>
#include <io.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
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

namespace {

// Every page size SQLite has is a multiple of its smallest.
constexpr qint64 kSmallestPageSize = 512;

// A size no backup has, or one the private copy has no room for, is refused before a byte is read.
void checkBackupSize(qint64 size, qint64 room)
{
    if (size <= 0)
        throw BackupFileException(QStringLiteral("The file is empty"));
    if (size % kSmallestPageSize != 0)
        throw BackupFileException(QStringLiteral("The file is not a whole number of database pages"));
    if (room >= 0 && size > room)
        throw BackupFileException(QStringLiteral("The file does not fit in the temporary folder"));
}

QFile& openPrivateCopy(QFile& out)
{
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw BackupFileException(QStringLiteral("The copy cannot be made: ") + out.errorString());
    return out;
}

#ifndef Q_OS_WIN
struct Descriptor {
    int fd = -1;
    Descriptor() = default;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

qint64 roomIn(const QString& folder)
{
    struct statvfs info { };
    if (::statvfs(QFile::encodeName(folder).constData(), &info) != 0)
        return -1;
    return qint64(info.f_bavail) * qint64(info.f_frsize);
}
#endif

} // namespace

void copyIntoPrivateFile(const QString& from, const QString& to)
{
#ifdef Q_OS_WIN
    const QFileInfo picked(from);
    if (!picked.isFile())
        throw BackupFileException(QStringLiteral("The file is not a regular file"));
    QFile in(from);
    openSource(in);
    const qint64 size = in.size();
    checkBackupSize(size, QStorageInfo(QFileInfo(to).absolutePath()).bytesAvailable());
    QFile out(to);
    openPrivateCopy(out);
    copyBytes(in, out);
#else
    const QByteArray name = QFile::encodeName(from);
    // Where the name leads (a link to a backup is fine), looked at before anything opens it: opening
    // a device or a FIFO can wait for ever or act on the device.
    struct stat named { };
    if (::stat(name.constData(), &named) != 0)
        throw BackupFileException(QStringLiteral("The file cannot be read"));
    if (!S_ISREG(named.st_mode))
        throw BackupFileException(QStringLiteral("The file is not a regular file"));
    // Opened without waiting, in case the name was changed to something else meanwhile; what counts
    // is what the descriptor holds.
    Descriptor in;
    in.fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (in.fd < 0)
        throw BackupFileException(QStringLiteral("The file cannot be read"));
    struct stat opened { };
    if (::fstat(in.fd, &opened) != 0 || !S_ISREG(opened.st_mode))
        throw BackupFileException(QStringLiteral("The file is not a regular file"));
    if (opened.st_dev != named.st_dev || opened.st_ino != named.st_ino)
        throw BackupFileException(QStringLiteral("The file changed while it was opened"));
    const qint64 size = opened.st_size;
    checkBackupSize(size, roomIn(QFileInfo(to).absolutePath()));
    QFile out(to);
    openPrivateCopy(out);
    // The size seen is all that is copied: a file that grows meanwhile adds nothing.
    constexpr qint64 kChunk = 1 << 20;
    QByteArray chunk(kChunk, Qt::Uninitialized);
    for (qint64 left = size; left > 0;) {
        const ssize_t got = ::read(in.fd, chunk.data(), size_t(std::min(left, kChunk)));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw BackupFileException(QStringLiteral("The file cannot be read"));
        if (got == 0)
            throw BackupFileException(QStringLiteral("The file cannot be read to its end"));
        if (out.write(chunk.constData(), got) != got)
            throw BackupFileException(QStringLiteral("The copy cannot be written: ") + out.errorString());
        left -= got;
    }
#endif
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
