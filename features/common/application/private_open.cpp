#include "features/common/application/private_open.h"

#include "core/platform/url_launcher_client.h"
#include "features/common/domain/document_too_large_exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

namespace bervasto {

namespace {

constexpr QFileDevice::Permissions kOwnerOnlyFolder
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

void ensurePrivateFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (info.isSymLink())
        throw PrivateFileException(QStringLiteral("The folder for opened files is a link"));
    if (!info.exists() && !QDir().mkpath(folder))
        throw PrivateFileException(QStringLiteral("The folder for opened files cannot be made"));
    if (!QFileInfo(folder).isDir())
        throw PrivateFileException(QStringLiteral("The folder for opened files is not a folder"));
    if (!QFile::setPermissions(folder, kOwnerOnlyFolder))
        throw PrivateFileException(QStringLiteral("The folder for opened files cannot be made private"));
}

} // namespace

std::optional<PickedFile> readPickedFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    checkDocumentSize(info.size());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte past the limit is enough to know that a growing file no longer fits.
    QByteArray bytes = file.read(kMaxDocumentBytes + 1);
    checkDocumentSize(bytes.size());
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return PickedFile { info.fileName(), std::move(bytes) };
}

QString privateFileName(const QString& fileName, const QString& fallback)
{
    QString name = fileName;
    const qsizetype cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    if (cut >= 0)
        name = name.mid(cut + 1);
    name.removeIf([](QChar c) { return c.category() == QChar::Other_Control || c == u':'; });
    name = name.trimmed();
    if (name.isEmpty() || name == u"." || name == u"..")
        return fallback;
    return name;
}

bool isLauncherType(const QString& fileName)
{
    static const QSet<QString> launchers { QStringLiteral("desktop"), QStringLiteral("sh"), QStringLiteral("bash"),
        QStringLiteral("zsh"), QStringLiteral("csh"), QStringLiteral("ksh"), QStringLiteral("run"),
        QStringLiteral("bin"), QStringLiteral("appimage"), QStringLiteral("elf"), QStringLiteral("so"),
        QStringLiteral("deb"), QStringLiteral("rpm"), QStringLiteral("flatpakref"), QStringLiteral("py"),
        QStringLiteral("pyw"), QStringLiteral("pl"), QStringLiteral("rb"), QStringLiteral("jar"), QStringLiteral("exe"),
        QStringLiteral("com"), QStringLiteral("bat"), QStringLiteral("cmd"), QStringLiteral("msi"),
        QStringLiteral("msp"), QStringLiteral("ps1"), QStringLiteral("psm1"), QStringLiteral("vbs"),
        QStringLiteral("vbe"), QStringLiteral("js"), QStringLiteral("jse"), QStringLiteral("wsf"),
        QStringLiteral("wsh"), QStringLiteral("hta"), QStringLiteral("scr"), QStringLiteral("pif"),
        QStringLiteral("cpl"), QStringLiteral("lnk"), QStringLiteral("url"), QStringLiteral("reg"),
        QStringLiteral("inf"), QStringLiteral("application"), QStringLiteral("appref-ms"), QStringLiteral("command"),
        QStringLiteral("app"), QStringLiteral("webloc"), QStringLiteral("dll") };
    // Trailing dots and blanks are dropped by Windows: "a.exe." runs as "a.exe".
    QString name = fileName;
    while (!name.isEmpty() && (name.endsWith(u'.') || name.endsWith(u' ')))
        name.chop(1);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return false;
    return launchers.contains(name.mid(dot + 1).toLower());
}

QString privateOpenFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/opened");
}

std::optional<QString> writePrivateCopy(
    const QString& folder, const QByteArray& bytes, const QString& fileName, const QString& fallback)
{
    const QString name = privateFileName(fileName, fallback);
    if (name.isEmpty() || isLauncherType(name))
        return std::nullopt;
    ensurePrivateFolder(folder);
    const QString path = QDir(folder).filePath(name);
    // An earlier copy (or anything planted under the name) goes first; removing a link removes
    // the link itself. The new file is then created exclusively, which never follows a link.
    if (QFileInfo(path).isSymLink() || QFileInfo::exists(path))
        QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnlyFile))
        throw PrivateFileException(QStringLiteral("The copy of the file cannot be made"));
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.close();
        QFile::remove(path);
        throw PrivateFileException(QStringLiteral("The copy of the file cannot be written"));
    }
    file.close();
    return path;
}

QCoro::Task<bool> openPrivately(QByteArray bytes, QString fileName, QString fallback)
{
    if (bytes.isEmpty())
        co_return false;
    const std::optional<QString> path = writePrivateCopy(privateOpenFolder(), bytes, fileName, fallback);
    if (!path)
        co_return false;
    const platform::UrlLauncherClient launcher;
    co_return co_await launcher.launch(QUrl::fromLocalFile(*path));
}

} // namespace bervasto
