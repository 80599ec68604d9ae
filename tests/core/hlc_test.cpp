#include "bervasto/base/errors.h"
#include "core/sync/hlc.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

#include <QSet>

#include <unordered_set>

namespace bervasto {
namespace {

using test::FakeClock;

struct TickCase {
    const char* name;
    std::vector<qint64> wallMillis;
    std::vector<std::pair<qint64, qint64>> expected;
};

class HlcTickTest : public ::testing::TestWithParam<TickCase> { };

TEST_P(HlcTickTest, StampsFollowTheWallClockAndNeverGoBack)
{
    const auto& c = GetParam();
    auto clock = std::make_shared<FakeClock>();
    Hlc hlc(clock, QStringLiteral("dev"));
    for (size_t i = 0; i < c.wallMillis.size(); ++i) {
        clock->setMillis(c.wallMillis[i]);
        const HlcTimestamp stamp = hlc.tick();
        EXPECT_EQ(stamp.millis(), c.expected[i].first) << "tick " << i;
        EXPECT_EQ(stamp.counter(), c.expected[i].second) << "tick " << i;
        EXPECT_EQ(stamp.node(), QStringLiteral("dev"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HlcTickTest,
    ::testing::Values(TickCase { "SameMillisecond", { 5000, 5000 }, { { 5000, 0 }, { 5000, 1 } } },
        TickCase { "ClockGoesBack", { 1000, 900, 1001 }, { { 1000, 0 }, { 1000, 1 }, { 1001, 0 } } },
        TickCase {
            "CounterResetsOnNewMillisecond", { 7, 7, 7, 8, 8 }, { { 7, 0 }, { 7, 1 }, { 7, 2 }, { 8, 0 }, { 8, 1 } } },
        TickCase { "LongStandstillThenCatchUp", { 50, 10, 20, 30, 50, 51 },
            { { 50, 0 }, { 50, 1 }, { 50, 2 }, { 50, 3 }, { 50, 4 }, { 51, 0 } } },
        TickCase { "AtEpoch", { 0, 0, 0 }, { { 0, 1 }, { 0, 2 }, { 0, 3 } } },
        TickCase { "BeforeEpoch", { -5000, -1 }, { { 0, 1 }, { 0, 2 } } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HlcTest, StampsOfOneClockStrictlyIncrease)
{
    auto clock = std::make_shared<FakeClock>(100);
    Hlc hlc(clock, QStringLiteral("n"));
    HlcTimestamp previous = hlc.tick();
    const qint64 walk[] = { 100, 99, 100, 101, 101, 50, 102, 103, 103 };
    for (qint64 m : walk) {
        clock->setMillis(m);
        const HlcTimestamp next = hlc.tick();
        EXPECT_LT(previous.compareTo(next), 0)
            << previous.toString().toStdString() << " vs " << next.toString().toStdString();
        previous = next;
    }
}

struct ParseError {
    const char* text;
    const char* message;
};

class HlcParseErrorTest : public ::testing::TestWithParam<ParseError> { };

TEST_P(HlcParseErrorTest, FailsWithItsMessage)
{
    try {
        HlcTimestamp::parse(QString::fromUtf8(GetParam().text));
        FAIL() << "parsed " << GetParam().text;
    } catch (const FormatException& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(GetParam().message));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HlcParseErrorTest,
    ::testing::Values(ParseError { "12:3", "Invalid HLC timestamp: 12:3" },
        ParseError { "1:2:3:4", "Invalid HLC timestamp: 1:2:3:4" }, ParseError { "", "Invalid HLC timestamp: " },
        ParseError { "12", "Invalid HLC timestamp: 12" }, ParseError { "a:0:n", "Invalid integer: a" },
        ParseError { "1:x:n", "Invalid integer: x" }, ParseError { ":0:n", "Invalid integer: " },
        ParseError { "1 :0:n", "Invalid integer: 1 " }, ParseError { "1.5:0:n", "Invalid integer: 1.5" },
        ParseError { "99999999999999999999:0:n", "Invalid integer: 99999999999999999999" },
        ParseError { "١٢:0:n", "Invalid integer: ١٢" }),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(HlcParseTest, ReadsTheThreeParts)
{
    const HlcTimestamp a = HlcTimestamp::parse(u"1700000000123:42:0b9a-device");
    EXPECT_EQ(a.millis(), 1700000000123);
    EXPECT_EQ(a.counter(), 42);
    EXPECT_EQ(a.node(), QStringLiteral("0b9a-device"));

    const HlcTimestamp empty = HlcTimestamp::parse(u"5:6:");
    EXPECT_EQ(empty.node(), QString());
    EXPECT_EQ(empty, HlcTimestamp(5, 6, QString()));

    EXPECT_EQ(HlcTimestamp::parse(u"-9223372036854775808:9223372036854775807:n"),
        HlcTimestamp(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), QStringLiteral("n")));
}

TEST(HlcParseTest, TextRoundTrips)
{
    const HlcTimestamp stamps[] = {
        { 0, 0, QStringLiteral("a") },
        { 1700000000123, 7, QStringLiteral("3f2b1c0e-8a4d-4b6f-9c1e-2d3f4a5b6c7d") },
        { 10, 0, QString() },
        { -3, 12, QStringLiteral("x") },
    };
    for (const auto& stamp : stamps) {
        EXPECT_EQ(HlcTimestamp::parse(stamp.toString()), stamp) << stamp.toString().toStdString();
    }
    EXPECT_EQ(HlcTimestamp(1700000000123, 7, QStringLiteral("d")).toString(), QStringLiteral("1700000000123:7:d"));
}

struct Order {
    HlcTimestamp a;
    HlcTimestamp b;
    int sign;
};

TEST(HlcCompareTest, MillisThenCounterThenNodeCodeUnits)
{
    const Order cases[] = {
        { { 5, 9, "b" }, { 6, 0, "a" }, -1 },
        { { 6, 0, "a" }, { 6, 0, "b" }, -1 },
        { { 6, 1, "a" }, { 6, 0, "z" }, 1 },
        // Text order would put "10:..." before "9:...".
        { { 9, 0, "n" }, { 10, 0, "n" }, -1 },
        { { 1, 9, "n" }, { 1, 10, "n" }, -1 },
        // Ordinal and case-sensitive: "B" (0x42) before "a" (0x61).
        { { 1, 1, "B" }, { 1, 1, "a" }, -1 },
        { { 1, 1, "ab" }, { 1, 1, "a" }, 1 },
        { { 1, 1, "n" }, { 1, 1, "n" }, 0 },
    };
    for (const auto& c : cases) {
        const int ab = c.a.compareTo(c.b);
        const int ba = c.b.compareTo(c.a);
        EXPECT_EQ((ab > 0) - (ab < 0), c.sign)
            << c.a.toString().toStdString() << " vs " << c.b.toString().toStdString();
        EXPECT_EQ((ba > 0) - (ba < 0), -c.sign);
        EXPECT_EQ(c.a == c.b, c.sign == 0);
    }
}

TEST(HlcCompareTest, EqualStampsHashAlike)
{
    const HlcTimestamp a(12, 3, QStringLiteral("dev"));
    const HlcTimestamp b = HlcTimestamp::parse(u"12:3:dev");
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_EQ(std::hash<HlcTimestamp> {}(a), std::hash<HlcTimestamp> {}(b));

    QSet<HlcTimestamp> set { a, b, HlcTimestamp(12, 3, QStringLiteral("other")),
        HlcTimestamp(12, 4, QStringLiteral("dev")) };
    EXPECT_EQ(set.size(), 3);
    std::unordered_set<HlcTimestamp> stdSet { a, b, HlcTimestamp(13, 3, QStringLiteral("dev")) };
    EXPECT_EQ(stdSet.size(), 2u);
}

TEST(HlcReceiveTest, ReceivedStampRaisesLaterLocalStamps)
{
    auto clock = std::make_shared<FakeClock>(1000);
    Hlc hlc(clock, QStringLiteral("me"));
    hlc.tick();

    // A peer whose clock runs ahead: our next edit must still win over its row.
    const HlcTimestamp remote(5000, 4, QStringLiteral("zz-peer"));
    hlc.receive(remote);
    const HlcTimestamp local = hlc.tick();
    EXPECT_GT(local.compareTo(remote), 0);
    EXPECT_EQ(local, HlcTimestamp(5000, 5, QStringLiteral("me")));

    // Once the wall clock passes it, stamps follow the wall clock again.
    clock->setMillis(6000);
    EXPECT_EQ(hlc.tick(), HlcTimestamp(6000, 0, QStringLiteral("me")));
}

TEST(HlcReceiveTest, OlderOrEqualStampsChangeNothing)
{
    auto clock = std::make_shared<FakeClock>(1000);
    Hlc hlc(clock, QStringLiteral("me"));
    hlc.tick();
    hlc.tick(); // (1000, 1)
    hlc.receive(HlcTimestamp(999, 50, QStringLiteral("p")));
    hlc.receive(HlcTimestamp(1000, 1, QStringLiteral("p")));
    EXPECT_EQ(hlc.lastMillis(), 1000);
    EXPECT_EQ(hlc.counter(), 1);
    // Same millisecond, higher counter: the counter follows.
    hlc.receive(HlcTimestamp(1000, 9, QStringLiteral("p")));
    EXPECT_EQ(hlc.tick(), HlcTimestamp(1000, 10, QStringLiteral("me")));
}

TEST(HlcReceiveTest, FarFutureStampIsCappedAtADayAhead)
{
    const qint64 now = 1'700'000'000'000;
    auto clock = std::make_shared<FakeClock>(now);
    Hlc hlc(clock, QStringLiteral("me"));
    hlc.receive(HlcTimestamp(now + 10 * Hlc::kMaxAheadMillis, 3, QStringLiteral("p")));
    EXPECT_EQ(hlc.lastMillis(), now + Hlc::kMaxAheadMillis);
    EXPECT_EQ(hlc.tick(), HlcTimestamp(now + Hlc::kMaxAheadMillis, 1, QStringLiteral("me")));

    // Exactly at the cap is taken as it is.
    Hlc other(clock, QStringLiteral("me"));
    other.receive(HlcTimestamp(now + Hlc::kMaxAheadMillis, 3, QStringLiteral("p")));
    EXPECT_EQ(other.tick(), HlcTimestamp(now + Hlc::kMaxAheadMillis, 4, QStringLiteral("me")));
}

TEST(HlcReceiveTest, ExtremeCounterLeavesRoomForTheNextTick)
{
    auto clock = std::make_shared<FakeClock>(10);
    Hlc hlc(clock, QStringLiteral("me"));
    hlc.receive(HlcTimestamp(10, std::numeric_limits<qint64>::max(), QStringLiteral("p")));
    EXPECT_EQ(hlc.tick().counter(), std::numeric_limits<qint64>::max());
}

} // namespace
} // namespace bervasto
