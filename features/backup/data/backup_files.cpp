#include "features/backup/data/backup_files.h"

#include <QFile>
#include <QSaveFile>

namespace bervasto {

namespace {

void openSource(QFile& in)
{
    if (!in.open(QIODevice::ReadOnly))
        throw BackupFileException(QStringLiteral("The file cannot be read: ") + in.errorString());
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

} // namespace bervasto
