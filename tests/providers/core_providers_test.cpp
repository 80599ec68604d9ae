#include "core/providers/core_providers.h"

#include "core/di/container.h"
#include "core/sync/hlc.h"
#include "core/util/clock.h"
#include "support/fake_clock.h"
#include "support/memory_key_store.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

namespace bervasto {
namespace {

using di::ProviderContainer;
using di::Ref;
using test::FakeClock;

// Two stand-ins for feature repositories: each takes the shared Hlc and the device id from the
// container, as every repository does, and stamps its writes with them.
class StampingRepository {
public:
    StampingRepository(std::shared_ptr<Hlc> hlc, QString deviceId)
        : hlc_(std::move(hlc))
        , deviceId_(std::move(deviceId))
    {
    }
    HlcTimestamp write() { return hlc_->tick(); }
    const QString& deviceId() const { return deviceId_; }

private:
    std::shared_ptr<Hlc> hlc_;
    QString deviceId_;
};
class NotesRepository : public StampingRepository {
    using StampingRepository::StampingRepository;
};
class TodosRepository : public StampingRepository {
    using StampingRepository::StampingRepository;
};

const di::Provider<std::shared_ptr<NotesRepository>> notesRepositoryProvider { "notesRepositoryProvider",
    [](Ref ref) { return std::make_shared<NotesRepository>(ref.watch(hlcProvider), ref.watch(deviceIdProvider)); } };
const di::Provider<std::shared_ptr<TodosRepository>> todosRepositoryProvider { "todosRepositoryProvider",
    [](Ref ref) { return std::make_shared<TodosRepository>(ref.watch(hlcProvider), ref.watch(deviceIdProvider)); } };

QString device()
{
    return QStringLiteral("2b0c4c7e-8a6e-4f7e-9d1e-7f1a3c5b9e20");
}

template <typename T> T settled(ProviderContainer& c, const di::FutureProvider<T>& provider)
{
    return QCoro::waitFor(c.readFuture(provider));
}

struct MissingOverrideCase {
    const char* name;
    std::function<void(ProviderContainer&)> read;
    const char* message;
    friend void PrintTo(const MissingOverrideCase& c, std::ostream* os) { *os << c.name; }
};

class MissingOverrideTest : public ::testing::TestWithParam<MissingOverrideCase> { };

TEST_P(MissingOverrideTest, ReadingWithoutTheOverrideFailsWithItsText)
{
    ProviderContainer c;
    try {
        GetParam().read(c);
        FAIL() << "no error";
    } catch (const di::UnimplementedException& e) {
        const AppException& base = e;
        EXPECT_EQ(base.message(), QString::fromUtf8(GetParam().message));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MissingOverrideTest,
    ::testing::Values(MissingOverrideCase { "Database", [](ProviderContainer& c) { c.read(appDatabaseProvider); },
                          "appDatabaseProvider must be overridden" },
        MissingOverrideCase {
            "DeviceId", [](ProviderContainer& c) { c.read(deviceIdProvider); }, "deviceIdProvider must be overridden" },
        // What watches the device id fails with its text too.
        MissingOverrideCase { "HlcWithoutDeviceId", [](ProviderContainer& c) { c.read(hlcProvider); },
            "deviceIdProvider must be overridden" },
        MissingOverrideCase { "RepositoryWithoutDeviceId",
            [](ProviderContainer& c) { c.read(notesRepositoryProvider); }, "deviceIdProvider must be overridden" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CoreProvidersTest, AnOverriddenDeviceIdIsWhatEveryReaderGets)
{
    ProviderContainer c;
    c.overrideWithValue(deviceIdProvider, device());
    c.overrideWithValue(appDatabaseProvider, std::shared_ptr<AppDatabase>());
    EXPECT_EQ(c.read(deviceIdProvider), device());
    EXPECT_EQ(c.read(notesRepositoryProvider)->deviceId(), device());
    EXPECT_NO_THROW(c.read(appDatabaseProvider));
}

TEST(CoreProvidersTest, TheClockIsOneSystemClock)
{
    ProviderContainer c;
    const auto clock = c.read(clockProvider);
    EXPECT_NE(dynamic_cast<const SystemClock*>(clock.get()), nullptr);
    EXPECT_EQ(c.read(clockProvider), clock);
    EXPECT_LE(qAbs(clock->now().msecsTo(QDateTime::currentDateTime())), 5000);
}

TEST(CoreProvidersTest, TwoRepositoriesShareOneHlcAndItsCounter)
{
    ProviderContainer c;
    auto clock = std::make_shared<FakeClock>(1'700'000'000'123);
    c.overrideWithValue(clockProvider, std::shared_ptr<const Clock>(clock));
    c.overrideWithValue(deviceIdProvider, device());

    const auto notes = c.read(notesRepositoryProvider);
    const auto todos = c.read(todosRepositoryProvider);
    const HlcTimestamp first = notes->write();
    const HlcTimestamp second = todos->write();
    EXPECT_EQ(first, HlcTimestamp(1'700'000'000'123, 0, device()));
    EXPECT_EQ(second, HlcTimestamp(1'700'000'000'123, 1, device()));
    EXPECT_EQ(c.read(hlcProvider), c.read(hlcProvider));

    clock->advanceMillis(1);
    EXPECT_EQ(todos->write(), HlcTimestamp(1'700'000'000'124, 0, device()));
    EXPECT_EQ(notes->write(), HlcTimestamp(1'700'000'000'124, 1, device()));
}

struct SeedCase {
    const char* name;
    std::optional<HlcTimestamp> seed;
    qint64 clockMillis;
    HlcTimestamp firstTick;
    friend void PrintTo(const SeedCase& c, std::ostream* os) { *os << c.name; }
};

class HlcSeedTest : public ::testing::TestWithParam<SeedCase> { };

// A restarted device starts above the newest stamp it already holds, even when its own clock is
// behind (within the 24 h cap).
TEST_P(HlcSeedTest, TheSharedHlcStartsAboveItsSeed)
{
    const auto& p = GetParam();
    ProviderContainer c;
    c.overrideWithValue(clockProvider, std::shared_ptr<const Clock>(std::make_shared<FakeClock>(p.clockMillis)));
    c.overrideWithValue(deviceIdProvider, device());
    c.overrideWithValue(hlcSeedProvider, p.seed);
    EXPECT_EQ(c.read(notesRepositoryProvider)->write(), p.firstTick);
}

constexpr qint64 kDay = Hlc::kMaxAheadMillis;

INSTANTIATE_TEST_SUITE_P(Cases, HlcSeedTest,
    ::testing::Values(SeedCase { "NoSeed", std::nullopt, 1000, HlcTimestamp(1000, 0, device()) },
        SeedCase {
            "SeedBehindTheClock", HlcTimestamp(900, 7, QStringLiteral("peer")), 1000, HlcTimestamp(1000, 0, device()) },
        SeedCase { "SeedAheadOfTheClock", HlcTimestamp(5000, 3, QStringLiteral("peer")), 1000,
            HlcTimestamp(5000, 4, device()) },
        SeedCase { "SeedInTheSameMillisecond", HlcTimestamp(1000, 2, device()), 1000, HlcTimestamp(1000, 3, device()) },
        SeedCase { "SeedFarInTheFutureIsCapped", HlcTimestamp(1000 + 3 * kDay, 9, QStringLiteral("peer")), 1000,
            HlcTimestamp(1000 + kDay, 1, device()) }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CoreProvidersTest, TheKeyStoreIsOneSharedInstance)
{
    ProviderContainer c;
    auto store = std::make_shared<test::MemoryKeyStore>();
    c.overrideWithValue(keyStoreProvider, std::shared_ptr<KeyStore>(store));
    EXPECT_EQ(c.read(keyStoreProvider).get(), store.get());
    EXPECT_EQ(c.read(keyStoreProvider), c.read(keyStoreProvider));
}

// What the project file and the build's settings say, read as text at run time: the version of
// "project(... VERSION ...)" and the build number the build was configured with.
QString readText(const char* path)
{
    QFile file(QString::fromUtf8(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    return QString::fromUtf8(file.readAll());
}

QString captured(const QString& text, const QString& pattern)
{
    const QRegularExpressionMatch match = QRegularExpression(pattern).match(text);
    EXPECT_TRUE(match.hasMatch()) << pattern.toStdString();
    return match.captured(1);
}

TEST(CoreProvidersTest, TheVersionIsTheProjectFilesAndTheBuildNumberTheBuilds)
{
    const QString version = captured(readText(BERVASTO_PROJECT_FILE),
        QStringLiteral(R"(project\s*\(\s*Bervasto\s+VERSION\s+([0-9]+(?:\.[0-9]+)*)[\s)])"));
    const QString build
        = captured(readText(BERVASTO_BUILD_CACHE), QStringLiteral(R"((?:^|\n)BERVASTO_BUILD_NUMBER:STRING=([^\n]*))"));
    ASSERT_FALSE(version.isEmpty());
    ASSERT_FALSE(build.isEmpty());

    ProviderContainer c;
    EXPECT_EQ(productVersion(), version + u'+' + build);
    const PackageInfo info = settled(c, packageInfoProvider);
    EXPECT_EQ(info.version, version);
    EXPECT_EQ(info.buildNumber, build);
    EXPECT_EQ(settled(c, appBuildProvider), build.toLongLong());
}

struct SplitCase {
    const char* text;
    const char* version;
    const char* build;
    friend void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.text; }
};

class SplitProductVersionTest : public ::testing::TestWithParam<SplitCase> { };

TEST_P(SplitProductVersionTest, SplitsAtThePlus)
{
    const auto& p = GetParam();
    EXPECT_EQ(splitProductVersion(QString::fromUtf8(p.text)),
        (PackageInfo { QString::fromUtf8(p.version), QString::fromUtf8(p.build) }));
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitProductVersionTest,
    ::testing::Values(SplitCase { "1.0.0+1", "1.0.0", "1" }, SplitCase { "2.3.4+57", "2.3.4", "57" },
        SplitCase { "1.0.0", "1.0.0", "" }, SplitCase { "1.0.0+", "1.0.0", "" }, SplitCase { "+7", "", "7" },
        SplitCase { "", "", "" }, SplitCase { "1.0+2+3", "1.0", "2+3" }));

struct BuildNumberCase {
    const char* text;
    qint64 build;
    friend void PrintTo(const BuildNumberCase& c, std::ostream* os) { *os << c.text; }
};

class BuildNumberTest : public ::testing::TestWithParam<BuildNumberCase> { };

TEST_P(BuildNumberTest, ReadsAWholeNumberElseZero)
{
    EXPECT_EQ(buildNumberOf(QString::fromUtf8(GetParam().text)), GetParam().build);
}

INSTANTIATE_TEST_SUITE_P(Cases, BuildNumberTest,
    ::testing::Values(BuildNumberCase { "1", 1 }, BuildNumberCase { "42", 42 }, BuildNumberCase { "0", 0 },
        BuildNumberCase { "", 0 }, BuildNumberCase { "abc", 0 }, BuildNumberCase { "1.5", 0 },
        BuildNumberCase { " 1", 0 }, BuildNumberCase { "1 ", 0 }, BuildNumberCase { "2+3", 0 },
        BuildNumberCase { "99999999999999999999", 0 }, BuildNumberCase { "\xd9\xa3", 0 })); // an Arabic-Indic 3

struct AppBuildCase {
    const char* name;
    const char* buildNumber;
    qint64 build;
    friend void PrintTo(const AppBuildCase& c, std::ostream* os) { *os << c.name; }
};

class AppBuildTest : public ::testing::TestWithParam<AppBuildCase> { };

TEST_P(AppBuildTest, IsTheBuildNumberOfThePackageInfo)
{
    ProviderContainer c;
    c.overrideWithValue(
        packageInfoProvider, PackageInfo { QStringLiteral("1.0.0"), QString::fromUtf8(GetParam().buildNumber) });
    EXPECT_EQ(settled(c, appBuildProvider), GetParam().build);
}

INSTANTIATE_TEST_SUITE_P(Cases, AppBuildTest,
    ::testing::Values(AppBuildCase { "Number", "1", 1 }, AppBuildCase { "Larger", "310", 310 },
        AppBuildCase { "Missing", "", 0 }, AppBuildCase { "NotANumber", "beta", 0 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CoreProvidersTest, AFailedVersionReadLeavesBothInTheirErrorState)
{
    ProviderContainer c;
    c.overrideWith(packageInfoProvider, [](Ref) -> QCoro::Task<PackageInfo> {
        throw FormatException(QStringLiteral("no version resource"));
        co_return PackageInfo {};
    });
    const auto build = c.read(appBuildProvider);
    EXPECT_FALSE(build.loading);
    EXPECT_FALSE(build.hasValue());
    EXPECT_EQ(di::errorText(build.error), QStringLiteral("no version resource"));
    EXPECT_EQ(di::errorText(c.read(packageInfoProvider).error), QStringLiteral("no version resource"));
}

} // namespace
} // namespace bervasto
