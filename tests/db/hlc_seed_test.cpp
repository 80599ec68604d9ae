/*
 * Checks that seeding the clock from a database makes the next local stamp follow the newest
 * stored stamp, and that an empty file, or one opened under the wrong key, leaves the clock at the
 * fake wall time. Each test prepares a file, overrides the device id and clock providers (and the
 * database provider where given) in a fresh container, and awaits seedHlcFromDatabase with the
 * file. It then ticks the clock read from hlcProvider once.
 */
#include "core/di/container.h"
#include "core/providers/core_providers.h"
#include "core/providers/hlc_seed.h"
#include "db/db_test_support.h"
#include "support/fake_clock.h"

namespace bervasto {
namespace {

class HlcSeedTest : public test::DbTest { };

TEST_F(HlcSeedTest, ARowStampedInTheFutureRaisesTheNextLocalStamp)
{
    // Fake wall time in milliseconds; the future row sits one hour (3'600'000 ms) past it.
    const qint64 now = 1'700'000'000'000;
    auto db = open();
    // Our own row, written before a restart by a clock that ran an hour ahead, and an older one.
    // Stamps compare after parsing: "99999:..." sorts after "1700003600000:..." as text.
    test::await(db->into(db->clients()).insert(test::sampleClient(QStringLiteral("a"))));
    auto future = test::sampleClient(QStringLiteral("b"));
    // Counter 7 at now + 1 h: the newest stamp once parsed, so the seeded clock must continue from
    // here.
    future.updatedAt = HlcTimestamp(now + 3'600'000, 7, QStringLiteral("dev-a")).toString();
    test::await(db->into(db->clients()).insert(future));
    auto textual = test::sampleCase(QStringLiteral("c"));
    textual.updatedAt = HlcTimestamp(99999, 0, QStringLiteral("dev-a")).toString();
    test::await(db->into(db->cases()).insert(textual));

    di::ProviderContainer c;
    c.overrideWithValue(appDatabaseProvider, db);
    c.overrideWithValue(deviceIdProvider, QStringLiteral("dev-a"));
    c.overrideWithValue(clockProvider, std::shared_ptr<const Clock>(std::make_shared<test::FakeClock>(now)));
    test::await(seedHlcFromDatabase(c, *db));

    // The fake time (now) is an hour behind the seeded stamp, so the tick keeps the seeded time
    // and raises the counter from 7 to 8.
    const HlcTimestamp next = c.read(hlcProvider)->tick();
    EXPECT_GT(next.compareTo(HlcTimestamp(now + 3'600'000, 7, QStringLiteral("dev-a"))), 0);
    EXPECT_EQ(next, HlcTimestamp(now + 3'600'000, 8, QStringLiteral("dev-a")));
}

TEST_F(HlcSeedTest, AnEmptyOrUnreadableDatabaseSeedsNothing)
{
    const qint64 now = 1'700'000'000'000;
    auto clock = std::shared_ptr<const Clock>(std::make_shared<test::FakeClock>(now));
    {
        auto db = open(QStringLiteral("empty.db"));
        di::ProviderContainer c;
        c.overrideWithValue(deviceIdProvider, QStringLiteral("d"));
        c.overrideWithValue(clockProvider, clock);
        test::await(seedHlcFromDatabase(c, *db));
        // With nothing stored, the first tick takes the fake time with counter 0.
        EXPECT_EQ(c.read(hlcProvider)->tick(), HlcTimestamp(now, 0, QStringLiteral("d")));
    }
    {
        // A file under another key: every query fails, start-up goes on with an unseeded clock.
        test::await(open(QStringLiteral("other.db"), QStringLiteral("key-1"))->newestStamp());
        // The line above creates other.db under key-1 by running a query on it; opening it again
        // under key-2 cannot read it.
        auto wrong = open(QStringLiteral("other.db"), QStringLiteral("key-2"));
        di::ProviderContainer c;
        c.overrideWithValue(deviceIdProvider, QStringLiteral("d"));
        c.overrideWithValue(clockProvider, clock);
        // Seeding must swallow the read failure and still complete.
        EXPECT_NO_THROW(test::await(seedHlcFromDatabase(c, *wrong)));
        EXPECT_EQ(c.read(hlcProvider)->tick(), HlcTimestamp(now, 0, QStringLiteral("d")));
    }
}

} // namespace
} // namespace bervasto
