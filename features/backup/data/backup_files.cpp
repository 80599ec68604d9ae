#include "features/backup/data/backup_files.h"

#include <QFile>
#include <QSaveFile>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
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

// The file's bytes on the disk, so a rename cannot leave a name over a file still in the cache.
void flushToDisk(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite))
        throw BackupFileException(QStringLiteral("The file cannot be flushed: ") + f.errorString());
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

} // namespace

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
