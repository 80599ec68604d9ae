#include "features/common/application/run_files.h"

#include "features/common/application/private_open.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStringList>

#include <exception>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace bervasto {

namespace {

QMutex mutex;
QString profileTag;
QStringList openedCopies;

const QString kBackupFolderPrefix = QStringLiteral("bervasto-backup-");

// A folder this user made, and no link: what may be removed with all it holds.
bool isOwnFolder(const QString& path)
{
#ifdef Q_OS_UNIX
    struct stat info { };
    return lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid();
#else
    const QFileInfo file(path);
    return file.isDir() && !file.isSymLink();
#endif
}

void removeOwnFolder(const QString& path)
{
    if (isOwnFolder(path))
        QDir(path).removeRecursively();
}

// The profile's folder of copies, without making anything; "" when there is none to look at.
QString tagFolderIfAny(const QString& tag)
{
    if (tag.isEmpty())
        return {};
    try {
        return privateOpenFolder() + QLatin1Char('/') + tag;
    } catch (const std::exception&) {
        // A per-user folder that is not private holds nothing of ours.
        return {};
    }
}

} // namespace

QString profileTagOf(const QString& databasePath)
{
    const QByteArray hash = QCryptographicHash::hash(databasePath.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QString::fromLatin1(hash.left(16));
}

void setRunProfile(const QString& databasePath)
{
    const QMutexLocker lock(&mutex);
    profileTag = databasePath.isEmpty() ? QString() : profileTagOf(databasePath);
}

QString runProfileTag()
{
    const QMutexLocker lock(&mutex);
    return profileTag;
}

QString openedCopiesFolder()
{
    const QString folder = privateOpenFolder();
    const QString tag = runProfileTag();
    return tag.isEmpty() ? folder : ownPrivateFolder(folder + QLatin1Char('/') + tag);
}

QString backupTemporaryFolderTemplate()
{
    const QString tag = runProfileTag();
    return QDir::tempPath() + QLatin1Char('/') + kBackupFolderPrefix + (tag.isEmpty() ? QString() : tag + u'-')
        + QStringLiteral("XXXXXX");
}

void removeRunLeftovers()
{
    const QString tag = runProfileTag();
    if (tag.isEmpty())
        return;
    const QString copies = tagFolderIfAny(tag);
    if (!copies.isEmpty())
        removeOwnFolder(copies);
    const QDir temp(QDir::tempPath());
    const QString prefix = kBackupFolderPrefix + tag + u'-';
    for (const QString& name : temp.entryList({ prefix + u'*' }, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        removeOwnFolder(temp.filePath(name));
}

void noteOpenedCopy(const QString& path)
{
    const QMutexLocker lock(&mutex);
    if (!openedCopies.contains(path))
        openedCopies.append(path);
}

void removeOpenedCopies()
{
    QStringList copies;
    QString tag;
    {
        const QMutexLocker lock(&mutex);
        copies.swap(openedCopies);
        tag = profileTag;
    }
    for (const QString& copy : copies)
        QFile::remove(copy);
    const QString folder = tagFolderIfAny(tag);
    if (!folder.isEmpty())
        removeOwnFolder(folder);
}

} // namespace bervasto
