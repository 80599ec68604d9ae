// The real bervasto.exe, started as Windows starts it, against the recording engine and plug-ins
// beside it. Each run's records come back through a log file.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

struct Outcome {
    DWORD code = 0;
    std::vector<std::string> log;

    // The index of the first record starting with `prefix` at or after `from`; -1 when none.
    int find(const std::string& prefix, int from = 0) const
    {
        for (int i = std::max(from, 0); i < int(log.size()); ++i)
            if (log[size_t(i)].rfind(prefix, 0) == 0)
                return i;
        return -1;
    }
    std::vector<std::string> all(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& line : log)
            if (line.rfind(prefix, 0) == 0)
                found.push_back(line);
        return found;
    }
    bool has(const std::string& prefix) const { return find(prefix) >= 0; }
    std::string text() const
    {
        std::string joined;
        for (const std::string& line : log)
            joined += line + "\n";
        return joined;
    }
};

// The sizes in a "report" record: the client area and the view, which sits at the client's origin.
struct Sizes {
    long clientWidth = 0;
    long clientHeight = 0;
    long viewWidth = 0;
    long viewHeight = 0;
    bool viewFillsClient() const { return viewWidth == clientWidth && viewHeight == clientHeight; }
};

Sizes sizesOf(const std::string& report)
{
    Sizes sizes;
    EXPECT_EQ(std::sscanf(report.c_str(), "report window=%*d,%*d %*dx%*d client=%ldx%ld view=0,0 %ldx%ld",
                  &sizes.clientWidth, &sizes.clientHeight, &sizes.viewWidth, &sizes.viewHeight),
        4)
        << report;
    return sizes;
}

std::wstring binFolder()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L'\\'));
}

const wchar_t* kThemeKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

void setLightTheme(const char* value)
{
    if (!value) {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kThemeKey, L"AppsUseLightTheme");
        return;
    }
    const DWORD light = std::string(value) == "1" ? 1 : 0;
    RegSetKeyValueW(HKEY_CURRENT_USER, kThemeKey, L"AppsUseLightTheme", REG_DWORD, &light, sizeof(light));
}

class HostWindowsTest : public ::testing::Test {
protected:
    void TearDown() override { setLightTheme(nullptr); }

    // Runs bervasto.exe with `arguments` (after the program path) and the settings of the recording
    // engine; gives its exit code and its records.
    Outcome run(
        const std::wstring& arguments, const std::map<std::string, std::string>& settings = {}, DWORD creationFlags = 0)
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        wchar_t logPath[MAX_PATH];
        GetTempFileNameW(temp, L"bvh", 0, logPath);
        DeleteFileW(logPath);

        SetEnvironmentVariableW(L"BERVASTO_TEST_LOG", logPath);
        for (const char* name : { "BERVASTO_TEST_SCRIPT", "BERVASTO_TEST_ENGINE", "BERVASTO_TEST_DPI" }) {
            const auto setting = settings.find(name);
            SetEnvironmentVariableA(name, setting == settings.end() ? nullptr : setting->second.c_str());
        }
        const std::wstring program = binFolder() + L"\\bervasto.exe";
        std::wstring commandLine = L"\"" + program + L"\" " + arguments;
        STARTUPINFOW startup {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process {};
        Outcome result;
        // Started from elsewhere than its own folder, as from a shortcut.
        if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, creationFlags, nullptr, temp,
                &startup, &process)) {
            ADD_FAILURE() << "bervasto.exe did not start: " << GetLastError();
            return result;
        }
        if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) {
            TerminateProcess(process.hProcess, 99);
            WaitForSingleObject(process.hProcess, INFINITE);
            ADD_FAILURE() << "bervasto.exe did not end";
        }
        GetExitCodeProcess(process.hProcess, &result.code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);

        std::ifstream log(logPath);
        for (std::string line; std::getline(log, line);)
            result.log.push_back(line);
        log.close();
        DeleteFileW(logPath);
        return result;
    }
};

TEST_F(HostWindowsTest, StartsTheEngineHiddenShowsAtTheFirstFrameAndEndsWithZeroAfterClose)
{
    const Outcome r = run(L"", { { "BERVASTO_TEST_SCRIPT", "report,close" } });
    EXPECT_EQ(r.code, 0u) << r.text();
    // The project from "data" as relative paths, COM ready as a single-threaded apartment.
    EXPECT_TRUE(r.has(R"(engine_create assets=data\app_assets icu=data\icudtl.dat module=data\app.so )"
                      "entrypoint=(null) args=[] com=sta"))
        << r.text();

    const int created = r.find("view_controller_create");
    const int callback = r.find("set_next_frame_callback", created);
    const int redraw = r.find("force_redraw", callback);
    const int frame = r.find("frame visible=0", redraw);
    const int shown = r.find("shown");
    ASSERT_GE(created, 0) << r.text();
    ASSERT_GE(callback, 0) << r.text();
    ASSERT_GE(redraw, 0) << r.text();
    ASSERT_GE(frame, 0) << r.text();
    EXPECT_EQ(r.log[size_t(callback)], "set_next_frame_callback visible=0");
    EXPECT_EQ(r.log[size_t(redraw)], "force_redraw visible=0");
    // Shown once, by the first frame, in its normal state.
    EXPECT_GT(shown, frame) << r.text();
    EXPECT_EQ(r.all("shown").size(), 1u) << r.text();
    EXPECT_TRUE(r.has("frame_callback_done visible=1 zoomed=0 iconic=0")) << r.text();

    // The view fills the client area, is the window's child and has the focus.
    const std::vector<std::string> reports = r.all("report ");
    ASSERT_EQ(reports.size(), 1u) << r.text();
    const Sizes sizes = sizesOf(reports[0]);
    EXPECT_TRUE(sizes.viewFillsClient()) << reports[0];
    EXPECT_TRUE(reports[0].ends_with("view_parent=1 focus=1 visible=1")) << reports[0];
    // The view controller was made at the client area's size.
    EXPECT_EQ(r.log[size_t(created)],
        "view_controller_create " + std::to_string(sizes.clientWidth) + "x" + std::to_string(sizes.clientHeight)
            + " host_visible=0");

    // The destroy message reaches the engine first; then the view goes while the window (and so the
    // loop) still runs, and no later message is offered to the released engine.
    const int destroyOffered = r.find("offer destroy own_window=1");
    const int released = r.find("view_controller_destroy host_alive=1");
    ASSERT_GE(destroyOffered, 0) << r.text();
    EXPECT_EQ(released, destroyOffered + 1) << r.text();
    EXPECT_EQ(r.find("offer ", released + 1), -1) << r.text();
    EXPECT_EQ(r.all("view_controller_destroy").size(), 1u) << r.text();
}

TEST_F(HostWindowsTest, EndsWithTheCodeTheEngineEndsTheLoopWithAndReleasesTheEngine)
{
    const Outcome r = run(L"", { { "BERVASTO_TEST_SCRIPT", "quit:1" } });
    EXPECT_EQ(r.code, 1u) << r.text();
    EXPECT_EQ(r.all("view_controller_destroy").size(), 1u) << r.text();
}

TEST_F(HostWindowsTest, RegistersTheEightPluginsInOrderEachWithItsOwnRegistrar)
{
    const Outcome r = run(L"", { { "BERVASTO_TEST_SCRIPT", "close" } });
    EXPECT_EQ(r.code, 0u) << r.text();
    const std::vector<std::string> names { "AccentColorPlugin", "FileSelectorPlugin", "SecureStoragePlugin",
        "TimeZonePlugin", "WindowsHelloPlugin", "DnsSdPlugin", "PrintingPlugin", "UrlLauncherPlugin" };
    std::vector<std::string> expected;
    for (const std::string& name : names) {
        expected.push_back("registrar " + name);
        expected.push_back(std::string("plugin registered=").append(name).append(" channel=").append(name));
    }
    std::vector<std::string> got;
    for (const std::string& line : r.log)
        if (line.rfind("registrar ", 0) == 0 || line.rfind("plugin ", 0) == 0)
            got.push_back(line);
    EXPECT_EQ(got, expected) << r.text();
    // Before the view is put into the window and before the first frame.
    EXPECT_LT(r.find("plugin registered=UrlLauncherPlugin"), r.find("set_next_frame_callback")) << r.text();
}

struct DpiCase {
    const char* dpi;
    const char* window;
};

class HostWindowsDpiTest : public HostWindowsTest, public ::testing::WithParamInterface<DpiCase> { };

TEST_P(HostWindowsDpiTest, ScalesTheWindowToTheMonitor)
{
    const Outcome r = run(L"", { { "BERVASTO_TEST_DPI", GetParam().dpi }, { "BERVASTO_TEST_SCRIPT", "report,close" } });
    EXPECT_EQ(r.code, 0u) << r.text();
    // The DPI is asked for a real monitor, before the window exists.
    EXPECT_EQ(r.find("dpi_query monitor=1"), 0) << r.text();
    EXPECT_TRUE(r.has(std::string("report window=") + GetParam().window + " ")) << r.text();
}

INSTANTIATE_TEST_SUITE_P(Dpi, HostWindowsDpiTest,
    ::testing::Values(
        DpiCase { "96", "10,10 1280x720" }, DpiCase { "120", "12,12 1600x900" }, DpiCase { "144", "15,15 1920x1080" }),
    [](const auto& info) { return std::string("dpi_") + info.param.dpi; });

TEST_F(HostWindowsTest, ADpiChangeMovesTheWindowToTheSuggestedRectangleAndTheViewFollows)
{
    const Outcome r = run(L"", { { "BERVASTO_TEST_SCRIPT", "dpichange:144:100:50:900:600,report,close" } });
    EXPECT_EQ(r.code, 0u) << r.text();
    const std::vector<std::string> reports = r.all("report ");
    ASSERT_EQ(reports.size(), 1u) << r.text();
    EXPECT_EQ(reports[0].rfind("report window=100,50 900x600 ", 0), 0u) << reports[0];
    EXPECT_TRUE(sizesOf(reports[0]).viewFillsClient()) << reports[0];
}

struct ArgumentsCase {
    const char* name;
    const wchar_t* commandLine;
    const char* received; // hexadecimal UTF-8, one entry per argument
};

class HostWindowsArgumentsTest : public HostWindowsTest, public ::testing::WithParamInterface<ArgumentsCase> { };

TEST_P(HostWindowsArgumentsTest, ReachTheEngineAsUtf8WithoutTheProgramPath)
{
    const Outcome r = run(GetParam().commandLine, { { "BERVASTO_TEST_SCRIPT", "close" } });
    EXPECT_EQ(r.code, 0u) << r.text();
    const std::vector<std::string> created = r.all("engine_create ");
    ASSERT_EQ(created.size(), 1u) << r.text();
    EXPECT_NE(created[0].find(std::string(" args=[") + GetParam().received + "] "), std::string::npos) << created[0];
}

INSTANTIATE_TEST_SUITE_P(Arguments, HostWindowsArgumentsTest,
    ::testing::Values(ArgumentsCase { "arabic_digit", L"a b x\u0661", "61,62,78d9a1" },
        ArgumentsCase { "quoted", L"\"a b\" c", "612062,63" },
        // An unpaired surrogate cannot be UTF-8: that argument comes as "", the others stay.
        ArgumentsCase { "unpaired_surrogate", L"a \xD800 b", "61,,62" }),
    [](const auto& info) { return std::string(info.param.name); });

// Wine gives a GUI program started from a console program that console by itself, so only the
// other way is seen here: started without a console and without a debugger, the host makes none.
TEST_F(HostWindowsTest, StartedWithoutAConsoleMakesNone)
{
    const Outcome r = run(L"", { { "BERVASTO_TEST_SCRIPT", "close" } }, DETACHED_PROCESS);
    EXPECT_EQ(r.code, 0u) << r.text();
    EXPECT_TRUE(r.has("console attach=0 error=6")) << r.text();
    EXPECT_FALSE(r.has("resync_output_streams")) << r.text();
}

struct FailureCase {
    const char* name;
    const char* engine;
};

class HostWindowsFailureTest : public HostWindowsTest, public ::testing::WithParamInterface<FailureCase> { };

TEST_P(HostWindowsFailureTest, EndsWithOneWithoutShowingAWindow)
{
    const Outcome r = run(L"", { { "BERVASTO_TEST_ENGINE", GetParam().engine }, { "BERVASTO_TEST_SCRIPT", "close" } });
    EXPECT_EQ(r.code, 1u) << r.text();
    EXPECT_TRUE(r.has("engine_create")) << r.text();
    EXPECT_FALSE(r.has("shown")) << r.text();
    EXPECT_FALSE(r.has("registrar ")) << r.text();
    EXPECT_FALSE(r.has("frame")) << r.text();
}

INSTANTIATE_TEST_SUITE_P(Failures, HostWindowsFailureTest,
    ::testing::Values(FailureCase { "no_engine", "no_engine" }, FailureCase { "no_view_controller", "no_view" },
        FailureCase { "controller_without_view", "no_view_object" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostWindowsTest, AFontChangeTheEngineLeavesReloadsTheFontsOnce)
{
    const Outcome r = run(L"", { { "BERVASTO_TEST_SCRIPT", "send:1d,consume:1d,send:1d,send:1d,close" } });
    EXPECT_EQ(r.code, 0u) << r.text();
    std::vector<int> reloadsPerMessage;
    std::vector<std::string> results;
    int reloads = 0;
    for (const std::string& line : r.log) {
        if (line == "reload_fonts")
            ++reloads;
        if (line.rfind("sent 0x001d", 0) == 0) {
            reloadsPerMessage.push_back(reloads);
            results.push_back(line);
            reloads = 0;
        }
    }
    EXPECT_EQ(reloadsPerMessage, (std::vector<int> { 1, 0, 1 })) << r.text();
    // The consumed one answers with the engine's result.
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[1], "sent 0x001d result=42");
}

TEST_F(HostWindowsTest, AMessageTheEngineConsumesGetsNoHandlingOfTheWindow)
{
    const Outcome r = run(
        L"", { { "BERVASTO_TEST_SCRIPT", "report,consume:5,resize:800:500,report,resize:900:600,report,close" } });
    EXPECT_EQ(r.code, 0u) << r.text();
    const std::vector<std::string> reports = r.all("report ");
    ASSERT_EQ(reports.size(), 3u) << r.text();
    const Sizes before = sizesOf(reports[0]);
    const Sizes consumed = sizesOf(reports[1]);
    const Sizes after = sizesOf(reports[2]);
    EXPECT_TRUE(r.has("consumed size")) << r.text();
    // The consumed resize left the view at its old size; the next one fitted it again.
    EXPECT_NE(consumed.clientWidth, before.clientWidth) << r.text();
    EXPECT_EQ(consumed.viewWidth, before.viewWidth) << r.text();
    EXPECT_EQ(consumed.viewHeight, before.viewHeight) << r.text();
    EXPECT_TRUE(after.viewFillsClient()) << r.text();
}

struct ThemeCase {
    const char* name;
    const char* light; // the stored "AppsUseLightTheme", or none
    const char* script;
    std::vector<std::string> records;
};

class HostWindowsThemeTest : public HostWindowsTest, public ::testing::WithParamInterface<ThemeCase> { };

TEST_P(HostWindowsThemeTest, TheTitleBarFollowsTheAppTheme)
{
    setLightTheme(GetParam().light);
    const Outcome r = run(L"", { { "BERVASTO_TEST_SCRIPT", GetParam().script } });
    EXPECT_EQ(r.code, 0u) << r.text();
    EXPECT_EQ(r.all("dwm "), GetParam().records) << r.text();
    // The first setting comes before the window can be shown.
    if (!GetParam().records.empty()) {
        EXPECT_LT(r.find("dwm "), r.find("view_controller_create")) << r.text();
    }
}

INSTANTIATE_TEST_SUITE_P(Theme, HostWindowsThemeTest,
    ::testing::Values(ThemeCase { "dark", "0", "close", { "dwm dark_mode=1" } },
        ThemeCase { "light", "1", "close", { "dwm dark_mode=0" } },
        // Without the value the system's default stays.
        ThemeCase { "unset", nullptr, "send:320,close", {} },
        ThemeCase { "switched_to_light", "0", "light:1,send:320,close", { "dwm dark_mode=1", "dwm dark_mode=0" } }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
