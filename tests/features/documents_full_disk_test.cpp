// A document attached when the disk under the database is full: run with TMPDIR, and so the
// database's folder, on a small private tmpfs (tests/sync/with_small_temp.sh) that the test fills.

#include "features/documents/application/document_sources.h"
#include "features/documents/application/documents_controller.h"
#include "features/documents/application/documents_providers.h"
#include "features/documents/presentation/documents_qml.h"

#include "feature_test_support.h"
#include "support/fake_document_sources.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <linux/magic.h>

namespace bervasto {
namespace {

constexpr qint64 kMaxFolderBytes = 64LL << 20;
constexpr qint64 kRoomLeft = 512LL << 10;
constexpr qint64 kDocumentBytes = 3LL << 20;

class FullDiskTest : public test::ProviderTest {
protected:
    void SetUp() override
    {
        ProviderTest::SetUp();
        sources = std::make_shared<test::FakeDocumentSources>();
        container->overrideWith(
            documentSourcesProvider, [s = sources](di::Ref) -> std::shared_ptr<const DocumentSources> { return s; });
    }
    void TearDown() override
    {
        QThreadPool::globalInstance()->waitForDone();
        ProviderTest::TearDown();
    }
    // Why the database's folder cannot be filled here; empty when it is a small tmpfs.
    QString folderProblem() const
    {
        struct statfs fs { };
        if (::statfs(QFile::encodeName(dir_.path()).constData(), &fs) != 0 || fs.f_type != TMPFS_MAGIC
            || qint64(fs.f_blocks) * qint64(fs.f_bsize) > kMaxFolderBytes)
            return QStringLiteral("the database's folder is not a small tmpfs: run under with_small_temp.sh");
        return {};
    }
    static qint64 freeBytes(const QString& path)
    {
        struct statvfs vfs { };
        if (::statvfs(QFile::encodeName(path).constData(), &vfs) != 0)
            return -1;
        return qint64(vfs.f_bavail) * qint64(vfs.f_frsize);
    }
    // Takes all but `room` bytes of the folder's filesystem in one file of real blocks.
    bool fill(const QString& path, qint64 room) const
    {
        const qint64 size = freeBytes(dir_.path()) - room;
        if (size <= 0)
            return false;
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            return false;
        const bool filled = ::posix_fallocate(fd, 0, size) == 0;
        ::close(fd);
        return filled;
    }
    bool runAttach(CaseDocumentActions& actions)
    {
        QSignalSpy finished(&actions, &CaseDocumentActions::finished);
        actions.attach();
        return test::spinUntil([&] { return finished.count() > 0; });
    }
    QList<Document> documents()
    {
        return test::firstValue(container->read(documentsRepositoryProvider)->watchByCase(kCase));
    }

    const QString kCase = QStringLiteral("case-1");
    std::shared_ptr<test::FakeDocumentSources> sources;
};

TEST_F(FullDiskTest, ADocumentLargerThanTheRoomLeftIsNotStoredAndSaysSo)
{
    const QString problem = folderProblem();
    if (!problem.isEmpty())
        GTEST_SKIP() << problem.toStdString();
    // The picked file is written while there is room.
    const QString picked = file(QStringLiteral("عقد.pdf"));
    {
        QFile out(picked);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(QByteArray(kDocumentBytes, 'p')), kDocumentBytes);
    }
    sources->file = picked;
    CaseDocumentActions actions(*container);
    actions.setCaseId(kCase);
    QSignalSpy attached(&actions, &CaseDocumentActions::attached);
    QSignalSpy attachFailed(&actions, &CaseDocumentActions::attachFailed);

    const QString filler = file(QStringLiteral("filler"));
    ASSERT_TRUE(fill(filler, kRoomLeft));
    ASSERT_LT(freeBytes(dir_.path()), kDocumentBytes);
    ASSERT_TRUE(runAttach(actions));
    EXPECT_EQ(attachFailed.count(), 1);
    EXPECT_EQ(attached.count(), 0);
    EXPECT_TRUE(documents().isEmpty());

    // Room made again: the same file is stored, so the failure was the full disk's.
    ASSERT_TRUE(QFile::remove(filler));
    ASSERT_TRUE(runAttach(actions));
    EXPECT_EQ(attachFailed.count(), 1);
    EXPECT_EQ(attached.count(), 1);
    const QList<Document> stored = documents();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].sizeBytes, kDocumentBytes);
}

} // namespace
} // namespace bervasto
