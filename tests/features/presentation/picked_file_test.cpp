// Reading a picked file within the size limit (the private copies are tested with the scan).

#include "features/common/application/picked_file.h"
#include "features/common/domain/document_too_large_exception.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace bervasto {
namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// 5 MiB: exactly this many bytes are taken, one more is refused.
constexpr qint64 kLimit = 5'242'880;

TEST(ReadPickedFile, SizeIsCheckedAtTheLimit)
{
    QTemporaryDir dir;
    const QString fits = dir.filePath(QStringLiteral("fits.pdf"));
    const QString over = dir.filePath(QStringLiteral("over.pdf"));
    writeFile(fits, QByteArray(kLimit, 'a'));
    writeFile(over, QByteArray(kLimit + 1, 'b'));

    const auto picked = readPickedFile(fits);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->fileName, QStringLiteral("fits.pdf"));
    EXPECT_EQ(picked->bytes.size(), kLimit);
    EXPECT_THROW(readPickedFile(over), DocumentTooLargeException);
    EXPECT_FALSE(readPickedFile(dir.filePath(QStringLiteral("missing.pdf"))));
    EXPECT_FALSE(readPickedFile(dir.path()));
}

} // namespace
} // namespace bervasto
