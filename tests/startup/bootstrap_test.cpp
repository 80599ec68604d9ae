// Start-up's keys and database over a store that answers on later event-loop turns, as the keyring
// does: what a first and a second run read and write, in which order, and how failures end it.

#include "app/startup/bootstrap.h"
#include "core/db/app_database.h"
#include "core/db/database_key.h"
#include "support/run.h"

#include <QCoro/QCoroTimer>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>

namespace bervasto {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Every call is answered on a later loop turn (after `delayMs` of its key, 1 ms unless given);
// `failing` keys fail their reads. The log keeps the
// order of the calls' starts ("read db_key") and of the writes' completions ("wrote db_key").
class SlowKeyStore final : public KeyStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        log.append(QStringLiteral("read ") + key);
        ++inFlight;
        maxInFlight = std::max(maxInFlight, inFlight);
        co_await QCoro::sleepFor(std::chrono::milliseconds(delayMs.value(key, 1)));
        --inFlight;
        if (failing.count(key))
            throw AppException(QStringLiteral("cannot read ") + key);
        const auto found = values.constFind(key);
        co_return found == values.constEnd() ? std::nullopt : std::optional<QString>(*found);
    }

    QCoro::Task<void> write(QString key, QString value) override
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        values.insert(key, value);
        log.append(QStringLiteral("wrote ") + key);
    }

    QCoro::Task<void> remove(QString key) override
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        values.remove(key);
    }

    QHash<QString, QString> values;
    std::set<QString> failing;
    QHash<QString, int> delayMs;
    QStringList log;
    int inFlight = 0;
    int maxInFlight = 0;
};

class BootstrapTest : public ::testing::Test {
protected:
    QString databasePath() const { return dir_.filePath(QStringLiteral("bervasto.db")); }

    QTemporaryDir dir_;
};

TEST_F(BootstrapTest, FirstRunWritesTheKeyThenTheIdAndTheNextRunReadsBothBack)
{
    auto store = std::make_shared<SlowKeyStore>();
    const Bootstrap first = test::await(bootstrapAt(store, databasePath()));
    EXPECT_THAT(store->log,
        ElementsAre(QStringLiteral("read device_id"), QStringLiteral("read db_key"), QStringLiteral("wrote db_key"),
            QStringLiteral("wrote device_id")));
    // The reads were out together, not one after the other.
    EXPECT_EQ(store->maxInFlight, 2);
    EXPECT_EQ(store->values.value(kDatabaseKeyName).size(), 44);
    EXPECT_EQ(store->values.value(kDeviceIdKey), first.deviceId);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"))
            .match(first.deviceId)
            .hasMatch());
    ASSERT_TRUE(first.database);
    test::await(first.database->select(first.database->cases()).get());

    store->log.clear();
    const Bootstrap second = test::await(bootstrapAt(store, databasePath()));
    EXPECT_THAT(store->log, ElementsAre(QStringLiteral("read device_id"), QStringLiteral("read db_key")));
    EXPECT_EQ(second.deviceId, first.deviceId);
    test::await(second.database->select(second.database->cases()).get());
}

TEST_F(BootstrapTest, AStoredIdIsUsedWhateverItsForm)
{
    auto store = std::make_shared<SlowKeyStore>();
    store->values.insert(kDeviceIdKey, QStringLiteral("not-a-uuid"));
    EXPECT_EQ(test::await(bootstrapAt(store, databasePath())).deviceId, QStringLiteral("not-a-uuid"));
    EXPECT_FALSE(store->log.contains(QStringLiteral("wrote device_id")));
}

// A failed read ends start-up with that read's error and writes nothing; a failure of the key
// comes first whatever the id's read does.
TEST_F(BootstrapTest, AFailedReadEndsStartUpWithItsErrorAndWritesNothing)
{
    struct Case {
        std::set<QString> failing;
        const char* message;
    };
    for (const Case& c :
        { Case { { kDatabaseKeyName }, "cannot read db_key" }, Case { { kDeviceIdKey }, "cannot read device_id" },
            Case { { kDatabaseKeyName, kDeviceIdKey }, "cannot read db_key" } }) {
        auto store = std::make_shared<SlowKeyStore>();
        store->failing = c.failing;
        try {
            test::await(bootstrapAt(store, databasePath()));
            ADD_FAILURE() << "start-up went on for " << c.message;
        } catch (const AppException& e) {
            EXPECT_THAT(e.message().toStdString(), HasSubstr(c.message));
        }
        EXPECT_FALSE(store->values.contains(kDeviceIdKey)) << c.message;
        if (c.failing.count(kDatabaseKeyName)) {
            EXPECT_TRUE(store->values.isEmpty()) << c.message;
        }
    }
}

// Start-up that fails on the key drops its store; the id's read, still out, keeps it alive until
// it has been answered.
TEST_F(BootstrapTest, TheStoreOutlivesTheReadStillOutWhenStartUpFails)
{
    auto store = std::make_shared<SlowKeyStore>();
    store->failing = { kDatabaseKeyName };
    store->delayMs.insert(kDeviceIdKey, 50);
    std::weak_ptr<SlowKeyStore> watched = store;
    {
        QCoro::Task<Bootstrap> boot = bootstrapAt(std::move(store), databasePath());
        EXPECT_THROW(test::await(std::move(boot)), AppException);
    }
    EXPECT_FALSE(watched.expired());
    test::await([]() -> QCoro::Task<void> { co_await QCoro::sleepFor(std::chrono::milliseconds(100)); }());
    EXPECT_TRUE(watched.expired());
}

// With a database file that holds data, a missing or empty key is refused: a new one could never
// open the file. A new key is made only where there is no file yet, or a zero-byte one.
TEST_F(BootstrapTest, AMissingKeyBesideADatabaseFileIsRefusedAndNothingIsMinted)
{
    {
        auto store = std::make_shared<SlowKeyStore>();
        const Bootstrap first = test::await(bootstrapAt(store, databasePath()));
        test::await(first.database->select(first.database->cases()).get());
    }
    QFile file(databasePath());
    ASSERT_GT(file.size(), 0);
    for (const std::optional<QString>& stored : { std::optional<QString>(), std::optional<QString>(QString()) }) {
        auto store = std::make_shared<SlowKeyStore>();
        if (stored)
            store->values.insert(kDatabaseKeyName, *stored);
        try {
            test::await(bootstrapAt(store, databasePath()));
            ADD_FAILURE() << "start-up went on without the key";
        } catch (const AppException& e) {
            EXPECT_THAT(e.message().toStdString(), HasSubstr("\"db_key\""));
            EXPECT_THAT(e.message().toStdString(), HasSubstr(stored ? "empty" : "missing"));
        }
        EXPECT_FALSE(store->log.contains(QStringLiteral("wrote db_key")));
    }

    // A zero-byte file is no database yet: a key is made for it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.close();
    auto store = std::make_shared<SlowKeyStore>();
    const Bootstrap fresh = test::await(bootstrapAt(store, databasePath()));
    EXPECT_EQ(store->values.value(kDatabaseKeyName).size(), 44);
    test::await(fresh.database->select(fresh.database->cases()).get());
}

} // namespace
} // namespace bervasto
