// The system accent colour over a fake accent-colour handler on the real channel: a colour
// re-themes the program with the schemes of that colour; no colour, a bad answer or an error
// keeps the seed's themes.

#include "app/startup/accent_themes.h"
#include "bervasto/channels/channel_hub.h"
#include "bervasto/channels/method_channel.h"
#include "bervasto/plugins/protocol.h"
#include "core/platform/accent_color_client.h"
#include "core/ui/theme/scheme_from_seed.h"
#include "core/ui/theme_object.h"
#include "support/run.h"

#include <gtest/gtest.h>

#include <functional>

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
    channels::MethodChannel(hub.platform(), QString::fromLatin1(plugins::protocol::accent_color::channel))
        .setMethodCallHandler([&](const MethodCall& call, const MethodReply& reply) {
            ++calls;
            EXPECT_EQ(call.method, QString::fromLatin1(plugins::protocol::accent_color::getAccentColor));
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

// The theme may be gone by the time the platform answers.
TEST(AccentThemesTest, AThemeGoneBeforeTheAnswerIsLeftAlone)
{
    channels::ChannelHub hub;
    channels::MethodChannel(hub.platform(), QString::fromLatin1(plugins::protocol::accent_color::channel))
        .setMethodCallHandler([](const MethodCall&, const MethodReply& reply) { reply.success(qint64(0xFF2E7D32)); });
    auto theme = std::make_unique<UiTheme>();
    const platform::AccentColorClient client(hub.module());
    QCoro::Task<void> following = followSystemAccent(client, theme.get());
    theme.reset();
    test::await(std::move(following));
}

} // namespace
} // namespace bervasto
