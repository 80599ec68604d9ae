// The system accent colour over a fake accent-colour handler on the real channel: a colour
// re-themes the program with the schemes of that colour; no colour, a bad answer or an error
// keeps the seed's themes.

#include "app/startup/accent_themes.h"
#include "bervasto/channels/channel_hub.h"
#include "bervasto/channels/method_channel.h"
#include "bervasto/protocol/channels.h"
#include "core/platform/accent_color_client.h"
#include "core/ui/theme/scheme_from_seed.h"
#include "core/ui/theme_object.h"
#include "support/run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <new>

namespace bervasto {
namespace {

using channels::MethodCall;
using channels::MethodReply;

struct Case {
    const char* name;
    std::function<void(const MethodReply&)> answer;
    std::optional<quint32> accent;
};

class AccentThemesTest : public testing::TestWithParam<Case> { };

TEST_P(AccentThemesTest, ThemesFollowTheAnswer)
{
    channels::ChannelHub hub;
    int calls = 0;
    channels::MethodChannel(hub.platform(), QString::fromLatin1(protocol::accent_color::channel))
        .setMethodCallHandler([&](const MethodCall& call, const MethodReply& reply) {
            ++calls;
            EXPECT_EQ(call.method, QString::fromLatin1(protocol::accent_color::getAccentColor));
            GetParam().answer(reply);
        });
    UiTheme theme;
    const platform::AccentColorClient client(hub.module());
    test::await(followSystemAccent(client, &theme));
    EXPECT_EQ(calls, 1);

    const std::optional<quint32> accent = GetParam().accent;
    const ColorScheme light = accent ? schemeFromSeed(*accent, false) : seedLightScheme();
    const ColorScheme dark = accent ? schemeFromSeed(*accent, true) : seedDarkScheme();
    EXPECT_EQ(theme.current().scheme, light);
    EXPECT_EQ(theme.primary(), QColor::fromRgba(light.primary));
    EXPECT_EQ(theme.cardColor(), QColor::fromRgba(lightTheme(light).cardColor));
    theme.setDark(true);
    EXPECT_EQ(theme.current().scheme, dark);
    EXPECT_EQ(theme.surface(), QColor::fromRgba(dark.surface));
    EXPECT_EQ(theme.cardColor(), QColor::fromRgba(darkTheme(dark).cardColor));
}

INSTANTIATE_TEST_SUITE_P(Answers, AccentThemesTest,
    testing::Values(Case { "Green", [](const MethodReply& r) { r.success(qint64(0xFF2E7D32)); }, 0xFF2E7D32u },
        Case { "Red", [](const MethodReply& r) { r.success(qint64(0xFFC62828)); }, 0xFFC62828u },
        Case { "NoColour", [](const MethodReply& r) { r.success(); }, std::nullopt },
        Case { "NotANumber", [](const MethodReply& r) { r.success(QStringLiteral("blue")); }, std::nullopt },
        Case { "Error", [](const MethodReply& r) { r.error(QStringLiteral("failed"), QStringLiteral("no")); },
            std::nullopt },
        Case { "NotImplemented", [](const MethodReply& r) { r.notImplemented(); }, std::nullopt }),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(AccentThemesTest, NoHandlerKeepsTheSeed)
{
    channels::ChannelHub hub;
    UiTheme theme;
    const platform::AccentColorClient client(hub.module());
    test::await(followSystemAccent(client, &theme));
    EXPECT_EQ(theme.current().scheme, seedLightScheme());
}

// The theme may be gone by the time the platform answers. It lives in storage of its own: once it
// is gone the storage is filled with a mark, so a write through a stale pointer shows as a changed
// byte (or a crash), sanitizers or not. The answer comes only after the theme is gone.
TEST(AccentThemesTest, AThemeGoneBeforeTheAnswerIsLeftAlone)
{
    channels::ChannelHub hub;
    std::optional<MethodReply> held;
    channels::MethodChannel(hub.platform(), QString::fromLatin1(protocol::accent_color::channel))
        .setMethodCallHandler([&](const MethodCall&, const MethodReply& reply) { held = reply; });
    alignas(UiTheme) std::array<unsigned char, sizeof(UiTheme)> storage {};
    auto* theme = new (storage.data()) UiTheme;
    const QPointer<UiTheme> watched(theme);
    const platform::AccentColorClient client(hub.module());
    QCoro::Task<void> following = followSystemAccent(client, theme);
    ASSERT_TRUE(test::spinUntil([&] { return held.has_value(); })) << "the platform was never asked";

    theme->~UiTheme();
    ASSERT_TRUE(watched.isNull());
    constexpr unsigned char kMark = 0xA5;
    storage.fill(kMark);
    held->success(qint64(0xFF2E7D32));
    ASSERT_TRUE(held->answered());
    test::await(std::move(following));
    const auto touched = std::count_if(storage.begin(), storage.end(), [](unsigned char b) { return b != kMark; });
    EXPECT_EQ(touched, 0) << "the answer was written into the theme that was gone";
}

} // namespace
} // namespace bervasto
