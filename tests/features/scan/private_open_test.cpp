// Opening a stored file through the private folder: the names it is written under, the types it
// refuses, links planted in its way.

#include "features/common/application/private_open.h"

#include "bervasto/base/errors.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace bervasto {
namespace {

struct NameRow {
    const char* stored;
    const char* written;
};

class PrivateNameTest : public ::testing::TestWithParam<NameRow> { };

TEST_P(PrivateNameTest, LastComponentOrTheId)
{
    EXPECT_EQ(privateFileName(QString::fromUtf8(GetParam().stored), QStringLiteral("3f2c-id")),
        QString::fromUtf8(GetParam().written));
}

INSTANTIATE_TEST_SUITE_P(Table, PrivateNameTest,
    ::testing::Values(NameRow { "", "3f2c-id" }, NameRow { ".", "3f2c-id" }, NameRow { "..", "3f2c-id" },
        NameRow { "../../x", "x" }, NameRow { "a\\b.pdf", "b.pdf" }, NameRow { "folder/", "3f2c-id" },
        NameRow { "C:\\Users\\m\\..", "3f2c-id" }, NameRow { "/etc/passwd", "passwd" },
        NameRow { "عقد الإيجار.pdf", "عقد الإيجار.pdf" }, NameRow { "a\nb.pdf", "ab.pdf" },
        NameRow { "مسح-1700000000000.png", "مسح-1700000000000.png" }));

TEST(PrivateNameTest, AnIdThatIsNoNameEither)
{
    EXPECT_EQ(privateFileName(QStringLiteral(".."), QStringLiteral("..")), QStringLiteral("document"));
    EXPECT_EQ(privateFileName(QString(), QStringLiteral("../../id-1")), QStringLiteral("id-1"));
    EXPECT_EQ(privateFileName(QString(300, QLatin1Char('a')), QStringLiteral("id-2")), QStringLiteral("id-2"));
}

TEST(RunnableTest, LaunchersAndExecutablesAreRefused)
{
    for (const char* name : { "start.desktop", "x.SH", "setup.exe", "a.exe.", "a.exe. ", "run.bat", "s.ps1",
             "tool.AppImage", "app.jar", "p.py", "x.lnk", "y.msi" })
        EXPECT_TRUE(isRunnableFileName(QString::fromUtf8(name))) << name;
    for (const char* name : { "report.pdf", "scan.png", "README", "letter.docx", "archive.zip", "desktop" })
        EXPECT_FALSE(isRunnableFileName(QString::fromUtf8(name))) << name;
}

class PrivateCopyTest : public ::testing::Test {
protected:
    QString folder() const { return dir.path(); }
    QTemporaryDir dir;
};

TEST_F(PrivateCopyTest, WritesANewFileThatIsNotExecutable)
{
    const std::optional<QString> path
        = writePrivateCopy(folder(), QStringLiteral("../../x"), QStringLiteral("id"), QByteArray("bytes"));
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(*path, folder() + QStringLiteral("/x"));
    QFile file(*path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("bytes"));
    struct stat info { };
    ASSERT_EQ(stat(QFile::encodeName(*path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(PrivateCopyTest, ALauncherTypeIsNeitherWrittenNorOpened)
{
    EXPECT_FALSE(writePrivateCopy(folder(), QStringLiteral("evil.desktop"), QStringLiteral("id"), "[Desktop Entry]"));
    EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("/evil.desktop")));
}

TEST_F(PrivateCopyTest, APlantedLinkIsReplacedNotFollowed)
{
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(QStringLiteral("victim.txt"));
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    const QString planted = folder() + QStringLiteral("/report.pdf");
    ASSERT_EQ(symlink(QFile::encodeName(victim).constData(), QFile::encodeName(planted).constData()), 0);

    const std::optional<QString> path
        = writePrivateCopy(folder(), QStringLiteral("report.pdf"), QStringLiteral("id"), QByteArray("%PDF new"));
    ASSERT_TRUE(path.has_value());
    EXPECT_FALSE(QFileInfo(*path).isSymLink());
    QFile victimFile(victim);
    ASSERT_TRUE(victimFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(victimFile.readAll(), QByteArray("keep me"));
    QFile copy(*path);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("%PDF new"));
}

TEST_F(PrivateCopyTest, ASecondCopyOfTheSameNameReplacesTheFirst)
{
    ASSERT_TRUE(writePrivateCopy(folder(), QStringLiteral("a.pdf"), QStringLiteral("1"), "first"));
    const std::optional<QString> path = writePrivateCopy(folder(), QStringLiteral("a.pdf"), QStringLiteral("2"), "2nd");
    ASSERT_TRUE(path.has_value());
    QFile file(*path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("2nd"));
}

TEST_F(PrivateCopyTest, AFolderInTheWayFailsWithoutWriting)
{
    ASSERT_TRUE(QDir(folder()).mkdir(QStringLiteral("busy.pdf")));
    EXPECT_THROW(writePrivateCopy(folder(), QStringLiteral("busy.pdf"), QStringLiteral("id"), "x"), AppException);
}

TEST(PrivateFolderTest, OnlyThisUserMayEnterIt)
{
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    chmod(QFile::encodeName(runtime.path()).constData(), 0700);
    const QString folder = privateOpenFolder();
    struct stat info { };
    ASSERT_EQ(lstat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(privateOpenFolder(), folder); // found again

    // Opened up by someone: refused rather than used.
    chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_THROW(privateOpenFolder(), AppException);
    chmod(QFile::encodeName(folder).constData(), 0700);

    // A link in its place is refused as well.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QTemporaryDir other;
    ASSERT_EQ(symlink(QFile::encodeName(other.path()).constData(), QFile::encodeName(folder).constData()), 0);
    EXPECT_THROW(privateOpenFolder(), AppException);
}

TEST(OpenPrivatelyTest, HandsTheCopyToTheLauncher)
{
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    chmod(QFile::encodeName(runtime.path()).constData(), 0700);
    QString launched;
    const auto launch = [&launched](QString path) -> QCoro::Task<bool> {
        launched = path;
        co_return true;
    };
    const auto run = [&](QString name) {
        auto task = openPrivately(std::move(name), QStringLiteral("id-9"), QByteArray("data"), launch);
        bool result = false;
        [](QCoro::Task<bool> t, bool& out) -> QCoro::Task<void> { out = co_await std::move(t); }(
                                               std::move(task), result);
        return result;
    };
    EXPECT_TRUE(run(QStringLiteral("..")));
    EXPECT_TRUE(launched.endsWith(QStringLiteral("/id-9")));
    launched.clear();
    EXPECT_FALSE(run(QStringLiteral("x.desktop")));
    EXPECT_TRUE(launched.isEmpty());
}

} // namespace
} // namespace bervasto
