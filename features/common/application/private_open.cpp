/*
 * Opens a stored document with the system's default handler through a copy kept in a folder only
 * the current user can reach. privateFileName turns the stored name into one plain path component,
 * and isRunnableFileName refuses names whose extension would run as a program. ownPrivateFolder
 * makes or checks the folder, and writePrivateCopy combines these steps to write the bytes.
 * openPrivately writes the copy, notes it and launches it, yielding false when the name was
 * refused.
 */
#include "features/common/application/private_open.h"

#include "bervasto/base/errors.h"
#include "core/platform/url_launcher_client.h"
#include "features/common/application/run_files.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

#ifdef Q_OS_UNIX
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace bervasto {

namespace {

constexpr qsizetype kMaxNameBytes = 255;

// Control and format characters are dropped, among them the direction marks that can make a name
// look as if it ended in another extension.
QString withoutControls(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            continue;
        out.append(c);
    }
    return out;
}

bool usable(const QString& name)
{
    // Names over 255 UTF-8 bytes are refused, as that is the usual limit for one path component;
    // "." and ".." would name a folder rather than a file.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && name.toUtf8().size() <= kMaxNameBytes;
}

QString lastComponent(const QString& name)
{
    // With neither separator present, both searches give -1 and mid(0) keeps the whole name;
    // "a/b\c.pdf" becomes "c.pdf".
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return withoutControls(name.mid(cut + 1)).trimmed();
}

#ifdef Q_OS_UNIX
// strerror_r gives the text (GNU) or fills the buffer and gives 0 (POSIX).
[[maybe_unused]] const char* errorText(const char* text, const char*)
{
    return text;
}
[[maybe_unused]] const char* errorText(int failed, const char* buffer)
{
    return failed == 0 ? buffer : "unknown error";
}
#endif

QString describe(const char* what)
{
#ifdef Q_OS_UNIX
    // errno is read first, before any call below can change it.
    const int error = errno;
    std::array<char, 256> buffer {};
    const char* text = errorText(strerror_r(error, buffer.data(), buffer.size()), buffer.data());
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(what), QString::fromLocal8Bit(text));
#else
    return QString::fromLatin1(what);
#endif
}

} // namespace

QString privateFileName(const QString& storedName, const QString& recordId)
{
    // Example: a stored name "../x" gives "x". A blank name or ".." falls back to the record id,
    // and failing that to "document".
    QString name = lastComponent(storedName);
    if (usable(name))
        return name;
    const QString id = lastComponent(recordId);
    return usable(id) ? id : QStringLiteral("document");
}

bool isRunnableFileName(const QString& name)
{
    static const QSet<QString> runnable { QStringLiteral("desktop"), QStringLiteral("sh"), QStringLiteral("bash"),
        QStringLiteral("zsh"), QStringLiteral("csh"), QStringLiteral("ksh"), QStringLiteral("fish"),
        QStringLiteral("run"), QStringLiteral("bin"), QStringLiteral("out"), QStringLiteral("elf"),
        QStringLiteral("so"), QStringLiteral("appimage"), QStringLiteral("flatpakref"), QStringLiteral("snap"),
        QStringLiteral("deb"), QStringLiteral("rpm"), QStringLiteral("py"), QStringLiteral("pyw"), QStringLiteral("pl"),
        QStringLiteral("rb"), QStringLiteral("php"), QStringLiteral("jar"), QStringLiteral("exe"),
        QStringLiteral("com"), QStringLiteral("bat"), QStringLiteral("cmd"), QStringLiteral("msi"),
        QStringLiteral("msp"), QStringLiteral("scr"), QStringLiteral("pif"), QStringLiteral("cpl"),
        QStringLiteral("lnk"), QStringLiteral("url"), QStringLiteral("reg"), QStringLiteral("inf"),
        QStringLiteral("hta"), QStringLiteral("ps1"), QStringLiteral("psm1"), QStringLiteral("vbs"),
        QStringLiteral("vbe"), QStringLiteral("js"), QStringLiteral("jse"), QStringLiteral("wsf"),
        QStringLiteral("wsh"), QStringLiteral("msc"), QStringLiteral("scf"), QStringLiteral("command"),
        QStringLiteral("app"), QStringLiteral("action"), QStringLiteral("workflow"), QStringLiteral("dll"),
        QStringLiteral("sys"), QStringLiteral("appref-ms"), QStringLiteral("application"), QStringLiteral("gadget"),
        QStringLiteral("library-ms"), QStringLiteral("settingcontent-ms") };
    // Windows drops trailing dots and blanks when it opens a file: "a.exe. " runs as "a.exe".
    QString trimmed = name;
    while (!trimmed.isEmpty() && (trimmed.endsWith(QLatin1Char('.')) || trimmed.endsWith(QLatin1Char(' '))))
        trimmed.chop(1);
    // A name without a dot, or one made only of dots and blanks, has no extension and counts as
    // not runnable. "Report.PDF.EXE. " gives "exe" and is refused, since the extension is compared
    // in lower case.
    const qsizetype dot = trimmed.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QString extension = trimmed.mid(dot + 1).toLower();
    return runnable.contains(extension);
}

QString privateOpenFolder()
{
    // The per-user runtime folder is preferred; the shared temp folder is the fallback when the
    // platform has none.
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
#ifdef Q_OS_UNIX
    // The uid suffix gives each user a folder of their own when the base is shared; uid 1000 gives
    // bervasto-open-1000.
    return ownPrivateFolder(base + QStringLiteral("/bervasto-open-%1").arg(getuid()));
#else
    return ownPrivateFolder(base + QStringLiteral("/bervasto-open"));
#endif
}

QString ownPrivateFolder(const QString& folder)
{
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(folder);
    // An existing entry is accepted here and checked below, so the folder can be reused across
    // runs.
    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        throw AppException(describe("The private folder cannot be made"));
    struct stat info { };
    // lstat does not follow links, so a link standing in place of the folder fails the directory
    // check instead of redirecting the copy.
    if (lstat(path.constData(), &info) != 0)
        throw AppException(describe("The private folder cannot be read"));
    // Another owner, or any group or other permission bit (077), makes the folder count as not
    // private.
    if (!S_ISDIR(info.st_mode) || info.st_uid != getuid() || (info.st_mode & 077) != 0)
        throw AppException(QStringLiteral("The private folder is not private"));
    return folder;
#else
    if (!QDir().mkpath(folder))
        throw AppException(QStringLiteral("The private folder cannot be made"));
    return folder;
#endif
}

std::optional<QString> writePrivateCopy(
    const QString& folder, const QString& storedName, const QString& recordId, const QByteArray& bytes)
{
    const QString name = privateFileName(storedName, recordId);
    // A runnable name is never written at all, so the caller gets no path to launch.
    if (isRunnableFileName(name))
        return std::nullopt;
    const QString target = folder + QLatin1Char('/') + name;
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(target);
    // Whatever stands there (an older copy, a planted link) goes; the link itself, not its target.
    if (unlink(path.constData()) != 0 && errno != ENOENT)
        throw AppException(describe("The earlier copy cannot be replaced"));
    // O_EXCL with O_NOFOLLOW refuses anything that reappeared between the unlink and the open,
    // whether a link or a file; the copy is readable by its owner only.
    const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw AppException(describe("The copy cannot be made"));
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // write may store fewer bytes than asked, so the loop advances by what was written; an
        // interrupted call is retried.
        const ssize_t written = write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        // A zero-byte write counts as a failure so the loop cannot spin. The message is taken
        // before close and unlink, which may change errno, and the partial copy is removed.
        if (written <= 0) {
            const QString error = describe("The copy cannot be written");
            close(fd);
            unlink(path.constData());
            throw AppException(error);
        }
        data += written;
        left -= written;
    }
    if (close(fd) != 0)
        throw AppException(describe("The copy cannot be written"));
#else
    // An older copy is removed first because NewOnly refuses to open a file that already exists.
    QFile::remove(target);
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(bytes) != bytes.size())
        throw AppException(QStringLiteral("The copy cannot be written"));
#endif
    return target;
}

// The parameters are taken by value so they stay alive across the coroutine's suspensions.
QCoro::Task<bool> openPrivately(QString storedName, QString recordId, QByteArray bytes, FileLauncher launch)
{
    // A refused name ends here with false, and nothing is launched.
    const std::optional<QString> path = writePrivateCopy(openedCopiesFolder(), storedName, recordId, bytes);
    if (!path)
        co_return false;
    // The copy is noted before launching, so it is noted even when the launch fails.
    noteOpenedCopy(*path);
    if (!launch) {
        // The launcher is declared in this block and awaited inside it, so it outlives the launch
        // it started.
        const platform::UrlLauncherClient launcher;
        auto launching = launcher.launch(QUrl::fromLocalFile(*path));
        co_return co_await std::move(launching);
    }
    // A launcher the caller supplied takes the path in place of the default URL launch.
    auto launching = launch(*path);
    co_return co_await std::move(launching);
}

} // namespace bervasto
