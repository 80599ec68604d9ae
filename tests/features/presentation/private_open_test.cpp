// Reading a picked file within the size limit, and the private copies stored files open from.

#include "features/common/application/private_open.h"
#include "features/common/domain/document_too_large_exception.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace bervasto {
namespace {

// Writes the bytes whole; a failed ASSERT returns only from this helper, so the calling test goes
// on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A missing or unreadable file reads as empty bytes rather than failing.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// lstat reports a symbolic link itself rather than its target; only the permission bits are kept,
// and 0 stands for a path that cannot be read.
mode_t modeOf(const QString& path)
{
    struct stat st { };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// A file of exactly kMaxDocumentBytes is read whole and one byte more throws; a missing path or a
// directory gives an empty result instead of throwing.
TEST(ReadPickedFile, SizeIsCheckedAtTheLimit)
{
    QTemporaryDir dir;
    const QString fits = dir.filePath(QStringLiteral("fits.pdf"));
    const QString over = dir.filePath(QStringLiteral("over.pdf"));
    writeFile(fits, QByteArray(kMaxDocumentBytes, 'a'));
    writeFile(over, QByteArray(kMaxDocumentBytes + 1, 'b'));

    const auto picked = readPickedFile(fits);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->fileName, QStringLiteral("fits.pdf"));
    EXPECT_EQ(picked->bytes.size(), kMaxDocumentBytes);
    EXPECT_THROW(readPickedFile(over), DocumentTooLargeException);
    EXPECT_FALSE(readPickedFile(dir.filePath(QStringLiteral("missing.pdf"))));
    EXPECT_FALSE(readPickedFile(dir.path()));
}

// Only the last component is kept, splitting on slash and on backslash; control characters and
// colons are removed, so "a.txt:stream" becomes "a.txtstream", and an empty, dot or dot-dot result
// falls back to the id.
TEST(PrivateFileName, KeepsTheLastComponentAndFallsBackOnEmptyNames)
{
    const QString id = QStringLiteral("3f0c-id");
    const QList<std::pair<QString, QString>> cases {
        { QStringLiteral("scan.pdf"), QStringLiteral("scan.pdf") },
        { QStringLiteral("../../etc/passwd"), QStringLiteral("passwd") },
        { QStringLiteral("C:\\Users\\x\\سجل.pdf"), QStringLiteral("سجل.pdf") },
        { QStringLiteral("a/b/"), id },
        { QString(), id },
        { QStringLiteral("."), id },
        { QStringLiteral(".."), id },
        { QStringLiteral("dir/.."), id },
        { QStringLiteral("x\ny.pdf"), QStringLiteral("xy.pdf") },
        { QStringLiteral("a.txt:stream"), QStringLiteral("a.txtstream") },
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(privateFileName(name, id), expected) << name.toStdString();
}

// Matching ignores letter case and a trailing dot or space, so "a.exe." and "a.exe " still count
// as launchers.
TEST(LauncherType, ProgramsAndLaunchersAreKnownWhateverTheCase)
{
    for (const char* name : { "run.sh", "app.desktop", "SETUP.EXE", "x.bat", "a.exe.", "a.exe ", "tool.AppImage",
             "s.ps1", "l.lnk", "p.py", "j.jar" })
        EXPECT_TRUE(isLauncherType(QString::fromLatin1(name))) << name;
    for (const char* name : { "scan.pdf", "photo.JPG", "report.docx", "noext", "archive.tar.gz", ".hidden" })
        EXPECT_FALSE(isLauncherType(QString::fromLatin1(name))) << name;
}

// folder names a path inside the temporary root that does not exist yet; both go when root is
// destroyed.
class PrivateCopyTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    QString folder = root.filePath(QStringLiteral("opened"));
};

TEST_F(PrivateCopyTest, WritesAnOwnerOnlyCopyIntoAnOwnerOnlyFolderAndReplacesAnEarlierOne)
{
    const auto first = writePrivateCopy(folder, "first", QStringLiteral("docs/سجل.pdf"), QStringLiteral("id1"));
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, QDir(folder).filePath(QStringLiteral("سجل.pdf")));
    EXPECT_EQ(readFile(*first), QByteArray("first"));
    // The folder is made owner-only and the file owner read-write only.
    EXPECT_EQ(modeOf(folder), mode_t(0700));
    EXPECT_EQ(modeOf(*first), mode_t(0600));

    // The same file name with a different id lands on the same path and replaces the earlier
    // content.
    const auto second = writePrivateCopy(folder, "second", QStringLiteral("سجل.pdf"), QStringLiteral("id2"));
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, *first);
    EXPECT_EQ(readFile(*second), QByteArray("second"));

    // ".." gives no usable name, so the id names the copy.
    const auto unnamed = writePrivateCopy(folder, "x", QStringLiteral(".."), QStringLiteral("id3"));
    ASSERT_TRUE(unnamed);
    EXPECT_EQ(*unnamed, QDir(folder).filePath(QStringLiteral("id3")));
}

TEST_F(PrivateCopyTest, AnOpenFolderIsMadePrivate)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    // The folder exists beforehand and is open to everyone; the write must narrow it back to 0700.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    ASSERT_TRUE(writePrivateCopy(folder, "x", QStringLiteral("a.pdf"), QStringLiteral("id")));
    EXPECT_EQ(modeOf(folder), mode_t(0700));
}

TEST_F(PrivateCopyTest, APlantedLinkIsNeverWrittenThrough)
{
    const QString victim = root.filePath(QStringLiteral("victim.txt"));
    writeFile(victim, "keep");
    ASSERT_TRUE(QDir().mkpath(folder));
    // A symbolic link to a file outside the folder sits where the copy will be written.
    ASSERT_TRUE(QFile::link(victim, QDir(folder).filePath(QStringLiteral("a.pdf"))));

    const auto path = writePrivateCopy(folder, "new", QStringLiteral("a.pdf"), QStringLiteral("id"));
    ASSERT_TRUE(path);
    // The link is replaced by a regular file, and the linked file keeps its content.
    EXPECT_FALSE(QFileInfo(*path).isSymLink());
    EXPECT_EQ(readFile(*path), QByteArray("new"));
    EXPECT_EQ(readFile(victim), QByteArray("keep"));
}

TEST_F(PrivateCopyTest, AFolderThatIsALinkIsRefused)
{
    const QString elsewhere = root.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    // The folder path itself is a symbolic link to another directory.
    ASSERT_TRUE(QFile::link(elsewhere, folder));
    EXPECT_THROW(writePrivateCopy(folder, "x", QStringLiteral("a.pdf"), QStringLiteral("id")), PrivateFileException);
    // Nothing is written into the link's target.
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
}

TEST_F(PrivateCopyTest, LauncherTypesAreNotWritten)
{
    // Launcher types give an empty result and write no file, whatever directories precede the
    // name.
    EXPECT_FALSE(writePrivateCopy(folder, "#!/bin/sh", QStringLiteral("run.sh"), QStringLiteral("id")));
    EXPECT_FALSE(writePrivateCopy(folder, "x", QStringLiteral("a/app.desktop"), QStringLiteral("id")));
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("run.sh"))));
}

} // namespace
} // namespace bervasto
