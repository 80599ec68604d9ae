// The quick check of a real encrypted file: a sound file passes and stays writable; a file with one
// damaged page in the middle is found damaged, and from then on every kind of write is refused
// before it touches the file.
#include "db_test_support.h"
#include "support/damaged_database.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace bervasto::test {
namespace {

QByteArray digestOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("absent");
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

class QuickCheckTest : public DbTest { };

TEST_F(QuickCheckTest, ASoundFilePassesAndStaysWritable)
{
    writeDatabaseWithRows(file(), QStringLiteral("test-key"), 400);
    auto db = open();
    EXPECT_TRUE(await(db->checkIntegrity()));
    await(db->into(db->clients()).insert(sampleClient(QStringLiteral("new"))));
    EXPECT_EQ(await(db->select(db->clients()).get()).size(), 401);
}

TEST_F(QuickCheckTest, ADamagedMiddlePageStopsEveryWrite)
{
    writeDatabaseWithRows(file(), QStringLiteral("test-key"), 1000);
    damageMiddlePage(file());
    auto db = open();
    // The opening reads only sound pages: the damage shows at the check.
    EXPECT_EQ(await(db->directSelect(QStringLiteral("SELECT count(*) AS n FROM sessions;"))).size(), 1);
    EXPECT_FALSE(await(db->checkIntegrity()));

    const QByteArray main = digestOf(file());
    const QString refused = AppDatabase::kDamagedFileMessage;
    EXPECT_EQ(failureOf(db->into(db->clients()).insert(sampleClient(QStringLiteral("new")))), refused);
    EXPECT_EQ(failureOf(db->into(db->cases()).insertOnConflictUpdate(sampleCase(QStringLiteral("k1")))), refused);
    EXPECT_EQ(failureOf(db->directStatement(QStringLiteral("DELETE FROM clients;"))), refused);
    EXPECT_EQ(
        failureOf(db->directStatement(QStringLiteral("UPDATE clients SET name = 'x'; DELETE FROM cases;"))), refused);
    EXPECT_EQ(failureOf(db->transaction(
                  [](Transaction& tx) { tx.into(ClientsTable()).insert(sampleClient(QStringLiteral("t"))); })),
        refused);
    // Reads still run where the pages allow.
    EXPECT_EQ(await(db->select(db->cases()).get()).size(), 0);
    EXPECT_EQ(QFileInfo(file() + QStringLiteral("-wal")).size(), 0) << "no write reached the log";
    await(db->close());
    db.reset();
    EXPECT_EQ(digestOf(file()), main) << "nothing was written into the damaged file";
}

TEST_F(QuickCheckTest, AWrongKeyFailsTheCheckWithItsError)
{
    writeDatabaseWithRows(file(), QStringLiteral("test-key"), 10);
    auto db = open(QStringLiteral("test.db"), QStringLiteral("another-key"));
    EXPECT_EQ(failureOf(db->checkIntegrity()),
        UnreadableDatabaseException::noteFor(UnreadableDatabaseException::Kind::keyOrFirstPage));
}

} // namespace
} // namespace bervasto::test
