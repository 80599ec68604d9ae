// Files that must not outlive a run: the copies handed to another program and the temporary
// folders of a backup, removed at exit and, where a run was killed, at the next start of the same
// profile, never those of a program running for another profile.

#include "features/common/application/private_open.h"
#include "features/common/application/run_files.h"
#include "support/run.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace bervasto {
namespace {

const QString kProfile = QStringLiteral("/home/office/Documents/bervasto.db");
const QString kOtherProfile = QStringLiteral("/home/office/other/Documents/bervasto.db");

// A runtime folder and a temporary folder of the test's own, and no profile outside it.
class RunFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime.isValid() && temp.isValid() && outside.isValid());
        oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        oldTemp = qgetenv("TMPDIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        chmod(QFile::encodeName(runtime.path()).constData(), 0700);
    }
    void TearDown() override
    {
        removeOpenedCopies();
        setRunProfile(QString());
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
        qputenv("TMPDIR", oldTemp);
    }

    static void put(const QString& path, const QByteArray& bytes = "decrypted")
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }
    QString inTemp(const QString& name) const { return temp.filePath(name); }
    static QString copiesOf(const QString& profile) { return privateOpenFolder() + u'/' + profileTagOf(profile); }

    // Opens bytes as the documents and papers do, with an opener that takes anything.
    static QString opened(const QString& name)
    {
        QString launched;
        const auto launch = [&launched](QString path) -> QCoro::Task<bool> {
            launched = path;
            co_return true;
        };
        EXPECT_TRUE(test::await(openPrivately(name, QStringLiteral("id-1"), QByteArray("%PDF"), launch)));
        return launched;
    }

    QTemporaryDir runtime;
    QTemporaryDir temp;
    QTemporaryDir outside;
    QByteArray oldRuntime;
    QByteArray oldTemp;
};

TEST_F(RunFilesTest, AStartRemovesWhatAKilledRunOfItsProfileLeftAndNothingElse)
{
    setRunProfile(kProfile);
    const QString tag = runProfileTag();
    ASSERT_EQ(tag, profileTagOf(kProfile));
    ASSERT_EQ(tag.size(), 16);
    const QString prefix = QStringLiteral("bervasto-backup-") + tag + u'-';
    // Left by a killed run of this profile: a copy that was opened, an export's and an import's
    // folder (as made from the template, and nested).
    const QString copy = openedCopiesFolder() + QStringLiteral("/عقد.pdf");
    put(copy);
    QTemporaryDir exportFolder(backupTemporaryFolderTemplate());
    ASSERT_TRUE(exportFolder.isValid());
    exportFolder.setAutoRemove(false);
    ASSERT_TRUE(QFileInfo(exportFolder.path()).fileName().startsWith(prefix));
    put(exportFolder.filePath(QStringLiteral("bervasto-backup-2025-03-05.db")));
    put(inTemp(prefix + QStringLiteral("a1B2c3/nested/import.db")));
    // What belongs to others: another profile's copy and folder, a folder of no profile, a file
    // and a link under a name of ours (the folder it leads to is someone else's).
    const QString otherCopy = copiesOf(kOtherProfile) + QStringLiteral("/x.pdf");
    put(otherCopy);
    const QString otherFolder = inTemp(
        QStringLiteral("bervasto-backup-") + profileTagOf(kOtherProfile) + QStringLiteral("-zz9zz9/backup.db"));
    put(otherFolder);
    const QString untagged = inTemp(QStringLiteral("bervasto-backup-q1w2e3/backup.db"));
    put(untagged);
    const QString plainFile = inTemp(prefix + QStringLiteral("file"));
    put(plainFile);
    const QString linkTarget = outside.filePath(QStringLiteral("keep.db"));
    put(linkTarget);
    const QString link = inTemp(prefix + QStringLiteral("link"));
    ASSERT_EQ(symlink(QFile::encodeName(outside.path()).constData(), QFile::encodeName(link).constData()), 0);

    removeRunLeftovers();

    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_FALSE(QFileInfo::exists(exportFolder.path()));
    EXPECT_FALSE(QFileInfo::exists(inTemp(prefix + QStringLiteral("a1B2c3"))));
    for (const QString& kept : { otherCopy, otherFolder, untagged, plainFile, linkTarget })
        EXPECT_TRUE(QFile::exists(kept)) << kept.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

TEST_F(RunFilesTest, WithoutAProfileAStartRemovesNothing)
{
    // A second start that handed over to the running program holds no profile: the running one's
    // copies and folders are in use.
    setRunProfile(kProfile);
    const QString copy = openedCopiesFolder() + QStringLiteral("/in-use.pdf");
    put(copy);
    QTemporaryDir exporting(backupTemporaryFolderTemplate());
    setRunProfile(QString());
    EXPECT_EQ(runProfileTag(), QString());
    removeRunLeftovers();
    removeOpenedCopies();
    EXPECT_TRUE(QFile::exists(copy));
    EXPECT_TRUE(QFileInfo::exists(exporting.path()));
}

TEST_F(RunFilesTest, CopiesHandedToAnotherProgramAreGoneAtExit)
{
    setRunProfile(kProfile);
    const QString first = opened(QStringLiteral("عقد الإيجار.pdf"));
    const QString second = opened(QStringLiteral("scan.png"));
    ASSERT_TRUE(first.startsWith(copiesOf(kProfile) + u'/')) << first.toStdString();
    ASSERT_TRUE(QFile::exists(first) && QFile::exists(second));
    struct stat info { };
    ASSERT_EQ(lstat(QFile::encodeName(copiesOf(kProfile)).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    const QString otherCopy = copiesOf(kOtherProfile) + QStringLiteral("/x.pdf");
    put(otherCopy);

    removeOpenedCopies();

    EXPECT_FALSE(QFile::exists(first));
    EXPECT_FALSE(QFile::exists(second));
    EXPECT_FALSE(QFileInfo::exists(copiesOf(kProfile)));
    EXPECT_TRUE(QFile::exists(otherCopy));
    // The next copy makes the folder again.
    EXPECT_TRUE(QFile::exists(opened(QStringLiteral("again.pdf"))));
}

TEST_F(RunFilesTest, WithoutAProfileTheRunStillRemovesItsOwnCopiesAtExit)
{
    const QString mine = opened(QStringLiteral("mine.pdf"));
    ASSERT_EQ(QFileInfo(mine).absolutePath(), privateOpenFolder());
    const QString someoneElses = privateOpenFolder() + QStringLiteral("/theirs.pdf");
    put(someoneElses);
    removeOpenedCopies();
    EXPECT_FALSE(QFile::exists(mine));
    EXPECT_TRUE(QFile::exists(someoneElses));
}

} // namespace
} // namespace bervasto
