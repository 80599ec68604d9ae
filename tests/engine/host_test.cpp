// The real `bervasto` executable, run as a user would, from a copy of the bundle whose
// "data/app.so" is the test module.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

class HostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bundle.isValid());
        const QDir source(QStringLiteral(BERVASTO_BUNDLE_DIR));
        QDir target(bundle.path());
        ASSERT_TRUE(target.mkpath(QStringLiteral("lib")));
        ASSERT_TRUE(target.mkpath(QStringLiteral("data/app_assets")));
        ASSERT_TRUE(
            QFile::copy(source.filePath(QStringLiteral("bervasto")), target.filePath(QStringLiteral("bervasto"))));
        for (const QString& lib :
            QDir(source.filePath(QStringLiteral("lib"))).entryList({ QStringLiteral("*.so") }, QDir::Files))
            ASSERT_TRUE(QFile::copy(
                source.filePath(QStringLiteral("lib/") + lib), target.filePath(QStringLiteral("lib/") + lib)));
        ASSERT_TRUE(QFile::copy(QStringLiteral(BERVASTO_TEST_MODULE), target.filePath(QStringLiteral("data/app.so"))));
    }

    // The offscreen platform with one 1920 by 1080 screen (its own default, 800 by 600, is smaller
    // than the window).
    QString offscreen()
    {
        const QString path = QDir(bundle.path()).filePath(QStringLiteral("screens.json"));
        QFile config(path);
        if (!config.exists() && config.open(QIODevice::WriteOnly))
            config.write(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1920, "height": 1080}]})");
        return QStringLiteral("offscreen:configfile=") + path;
    }

    Outcome run(const QStringList& args, const QString& platform = {}, const QStringList& launcher = {},
        const QStringList& environment = {})
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform.isEmpty() ? offscreen() : platform);
        for (const QString& setting : environment)
            env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
        process.setProcessEnvironment(env);
        // Started from elsewhere: the host finds "data" beside itself, not in the working folder.
        process.setWorkingDirectory(QDir::rootPath());
        const QString host = QDir(bundle.path()).filePath(QStringLiteral("bervasto"));
        if (launcher.isEmpty())
            process.start(host, args);
        else
            process.start(launcher.first(), launcher.mid(1) + QStringList { host } + args);
        Outcome result;
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "the host did not end";
        }
        result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = process.readAllStandardOutput().toStdString();
        result.err = process.readAllStandardError().toStdString();
        return result;
    }

    QTemporaryDir bundle;
};

TEST_F(HostTest, ShowsTheWindowAtItsFirstFrameAndEndsWithZeroWhenItCloses)
{
    const Outcome r = run({ QStringLiteral("close"), QStringLiteral("a"), QStringLiteral("b") });
    EXPECT_EQ(r.code, 0) << r.err;
    // The arguments (without the program) reach the entry point.
    EXPECT_THAT(r.out, HasSubstr("entry=[[\"close\",\"a\",\"b\"]]"));
    EXPECT_THAT(r.out, HasSubstr("visible=true"));
    EXPECT_THAT(r.out, HasSubstr("revealed_opacity=1"));
    EXPECT_THAT(r.out, HasSubstr("title=bervasto"));
    EXPECT_THAT(r.out, HasSubstr("geometry=10,10 1280x720"));
    EXPECT_THAT(r.out,
        HasSubstr(
            "asset_key=" + QDir(bundle.path()).filePath(QStringLiteral("data/app_assets/assets/x.txt")).toStdString()));
}

TEST_F(HostTest, RegistersThePluginsInOrderAndTheModuleReachesThem)
{
    const Outcome r = run({ QStringLiteral("platform") });
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_THAT(r.out,
        HasSubstr("registrars=[[\"AccentColorPlugin\",\"FileSelectorPlugin\",\"SecureStoragePlugin\","
                  "\"TimeZonePlugin\",\"WindowsHelloPlugin\",\"DnsSdPlugin\",\"PrintingPlugin\",\"UrlLauncherPlugin\","
                  "\"NotificationsPlugin\"]]"));
    EXPECT_THAT(r.out, HasSubstr("accent_color=[null]"));
    EXPECT_THAT(r.out, HasSubstr("launch_refused=[false]"));
    EXPECT_THAT(r.out, HasSubstr("unknown_channel=missing"));
    EXPECT_THAT(r.out, ::testing::ContainsRegex("time_zone=\\[\"[A-Za-z_+-/0-9]+\"\\]"));
}

struct FailureCase {
    const char* name;
    const char* scenario;
    const char* message; // on standard error; empty: none asked for
};

class HostFailureTest : public HostTest, public ::testing::WithParamInterface<FailureCase> { };

TEST_P(HostFailureTest, EndsWithOne)
{
    const FailureCase& c = GetParam();
    const Outcome r = run({ QString::fromLatin1(c.scenario) });
    EXPECT_EQ(r.code, 1);
    if (*c.message) {
        EXPECT_THAT(r.err, HasSubstr(c.message));
        EXPECT_THAT(r.err, HasSubstr("Failed to create view controller."));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostFailureTest,
    ::testing::Values(FailureCase { "module_asks_for_it", "exit1", "" },
        FailureCase { "entry_point_fails", "fail", "entry point returned 7" },
        FailureCase { "entry_point_throws", "throw", "failed to start: no start" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostTest, MissingModuleEndsWithOneAndSaysWhy)
{
    ASSERT_TRUE(QFile::remove(QDir(bundle.path()).filePath(QStringLiteral("data/app.so"))));
    const Outcome r = run({});
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(r.err,
        HasSubstr("the application module " + QDir(bundle.path()).filePath(QStringLiteral("data/app.so")).toStdString()
            + " is missing."));
    EXPECT_THAT(r.err, HasSubstr("Failed to create view controller."));
    EXPECT_THAT(r.out, Not(HasSubstr("entry=")));
}

// On a real X display the window is mapped transparent, draws its first frame, and only then
// becomes visible.
TEST_F(HostTest, OnXTheFirstFrameIsDrawnBeforeTheWindowShows)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfb.isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed";
    const Outcome r = run({ QStringLiteral("close") }, QStringLiteral("xcb"),
        { xvfb, QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1600x900x24") });
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("frame_opacity=0\n"));
    EXPECT_THAT(r.out, HasSubstr("visible=true"));
    EXPECT_THAT(r.out, HasSubstr("revealed_opacity=1"));
}

QRect rectIn(const std::string& out, const std::string& name)
{
    const auto at = out.find(name + "=");
    if (at == std::string::npos)
        return {};
    int x = 0, y = 0, w = 0, h = 0;
    if (std::sscanf(out.c_str() + at + name.size() + 1, "%d,%d %dx%d", &x, &y, &w, &h) != 4)
        return {};
    return { x, y, w, h };
}

class HostPlacementTest : public HostTest, public ::testing::WithParamInterface<const char*> { };

// On a 1920 by 1080 screen with a real window manager, at each scale: the window keeps its
// 1280 by 720 at (10, 10) where that fits with its frame, and otherwise is fitted inside the
// screen's available area with its title bar on the screen.
TEST_P(HostPlacementTest, TheFramedWindowFitsTheScreen)
{
    // Under the leak checker, the X libraries this run loads and unloads leave allocations that
    // no longer name a module, so nothing could suppress them: the host's own leaks are checked
    // by the runs above.
    const Outcome r = run({ QStringLiteral("place") }, QStringLiteral("xcb"),
        { QStringLiteral(BERVASTO_WITH_OPENBOX), QStringLiteral("1920x1080") },
        { QStringLiteral("QT_SCALE_FACTOR=") + QLatin1String(GetParam()),
            QStringLiteral("ASAN_OPTIONS=") + qEnvironmentVariable("ASAN_OPTIONS")
                + QStringLiteral(":detect_leaks=0") });
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    const QRect frame = rectIn(r.out, "frame");
    const QRect window = rectIn(r.out, "geometry");
    const QRect area = rectIn(r.out, "available");
    ASSERT_TRUE(frame.isValid() && window.isValid() && area.isValid()) << r.out;
    ASSERT_GT(window.top(), frame.top()) << "no title bar: " << r.out;
    EXPECT_TRUE(area.contains(frame)) << r.out;
    const QMargins margins(window.left() - frame.left(), window.top() - frame.top(), frame.right() - window.right(),
        frame.bottom() - window.bottom());
    // As large as 1280 by 720 and the screen allow, no smaller (the window manager may round the
    // frame by a pixel or two).
    EXPECT_NEAR(window.width(), std::min(1280, area.width() - margins.left() - margins.right()), 2) << r.out;
    EXPECT_NEAR(window.height(), std::min(720, area.height() - margins.top() - margins.bottom()), 2) << r.out;
    if (window.size() == QSize(1280, 720) && area.width() >= 10 + 1280 + margins.right()) {
        EXPECT_EQ(window.left(), 10) << r.out;
        EXPECT_EQ(window.top(), std::max(10, area.top() + margins.top())) << r.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, HostPlacementTest, ::testing::Values("1", "1.5", "2"));

} // namespace
