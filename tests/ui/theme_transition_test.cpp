// The theme's colour roles on a change of mode or of themes: a linear move from the colours on
// screen to the new scheme's over the transition's duration, driven here by setting the
// transition's time instead of waiting for it.
#include "core/ui/theme_object.h"

#include <QColor>
#include <QMetaProperty>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace bervasto {
namespace {

using Colours = std::map<std::string, QRgb>;

// Every colour property the theme shows to QML, by name.
Colours coloursOf(const UiTheme& theme)
{
    Colours colours;
    const QMetaObject& meta = UiTheme::staticMetaObject;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        if (property.metaType() == QMetaType::fromType<QColor>())
            colours[property.name()] = property.read(&theme).value<QColor>().rgba();
    }
    return colours;
}

int channel(QRgb colour, int shift)
{
    return int((colour >> shift) & 0xFFu);
}

// Each channel of each role where `fraction` of the way from `from` to `to` puts it (to the
// nearest step of 1/255).
void expectFraction(const Colours& shown, const Colours& from, const Colours& to, double fraction)
{
    ASSERT_EQ(shown.size(), from.size());
    for (const auto& [name, colour] : shown) {
        for (int shift = 0; shift < 32; shift += 8) {
            const double expected = channel(from.at(name), shift)
                + (channel(to.at(name), shift) - channel(from.at(name), shift)) * fraction;
            EXPECT_NEAR(channel(colour, shift), expected, 0.51)
                << name << " channel " << shift / 8 << " at " << fraction;
        }
    }
}

ColorScheme customScheme(bool dark)
{
    ColorScheme scheme;
    scheme.dark = dark;
    quint32 value = dark ? 0xFF102030u : 0xFFF0E0D0u;
#define BERVASTO_CUSTOM_ROLE(role)                                                                                     \
    scheme.role = value;                                                                                               \
    value += dark ? 0x00030507u : -0x00030507u;
    BERVASTO_COLOR_ROLES(BERVASTO_CUSTOM_ROLE)
#undef BERVASTO_CUSTOM_ROLE
    return scheme;
}

struct Change {
    const char* name;
    // What the theme shows before, and how it changes.
    void (*change)(UiTheme& theme);
};

const Change kChanges[] = {
    { "light to dark", [](UiTheme& theme) { theme.setDark(true); } },
    { "new themes",
        [](UiTheme& theme) { theme.setThemes(themeFrom(customScheme(false)), themeFrom(customScheme(true))); } },
};

class ThemeTransitionTest : public ::testing::TestWithParam<Change> { };

TEST_P(ThemeTransitionTest, EveryColourMovesLinearlyAndEndsExactlyOnTheNewScheme)
{
    UiTheme theme;
    theme.setTransitionDuration(200);
    const Colours before = coloursOf(theme);
    QSignalSpy steps(&theme, &UiTheme::colorsChanged);

    GetParam().change(theme);
    ASSERT_EQ(theme.transition().state(), QAbstractAnimation::Running);
    EXPECT_EQ(theme.transition().duration(), 200);
    expectFraction(coloursOf(theme), before, before, 0);

    // Where the change ends, known without waiting: the same change at once.
    UiTheme instant;
    GetParam().change(instant);
    const Colours after = coloursOf(instant);
    ASSERT_NE(after, before);

    for (const int millis : { 50, 100, 150 }) {
        theme.transition().setCurrentTime(millis);
        expectFraction(coloursOf(theme), before, after, millis / 200.0);
    }
    theme.transition().setCurrentTime(200);
    EXPECT_EQ(coloursOf(theme), after);
    EXPECT_EQ(theme.transition().state(), QAbstractAnimation::Stopped);
    // Every step told the bindings.
    EXPECT_GE(steps.count(), 4);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ThemeTransitionTest, ::testing::ValuesIn(kChanges), [](const ::testing::TestParamInfo<Change>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (c == ' ')
                c = '_';
        return name;
    });

TEST(ThemeTransition, AChangeMidWayStartsFromTheColoursOnScreen)
{
    UiTheme theme;
    theme.setTransitionDuration(200);
    const Colours light = coloursOf(theme);
    theme.setDark(true);
    theme.transition().setCurrentTime(100);
    const Colours halfway = coloursOf(theme);

    theme.setDark(false);
    EXPECT_EQ(coloursOf(theme), halfway);
    theme.transition().setCurrentTime(100);
    expectFraction(coloursOf(theme), halfway, light, 0.5);
    theme.transition().setCurrentTime(200);
    EXPECT_EQ(coloursOf(theme), light);
}

TEST(ThemeTransition, WithoutADurationTheNewColoursComeAtOnce)
{
    UiTheme theme;
    UiTheme dark;
    dark.setDark(true);
    QSignalSpy steps(&theme, &UiTheme::colorsChanged);
    theme.setDark(true);
    EXPECT_EQ(coloursOf(theme), coloursOf(dark));
    EXPECT_EQ(steps.count(), 1);
    EXPECT_NE(theme.transition().state(), QAbstractAnimation::Running);
}

TEST(ThemeTransition, TheModeItselfChangesAtOnce)
{
    UiTheme theme;
    theme.setTransitionDuration(200);
    QSignalSpy changed(&theme, &UiTheme::changed);
    theme.setDark(true);
    EXPECT_TRUE(theme.dark());
    EXPECT_EQ(changed.count(), 1);
    // Setting the same mode again starts nothing.
    theme.transition().setCurrentTime(200);
    theme.setDark(true);
    EXPECT_EQ(theme.transition().state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(changed.count(), 1);
}

} // namespace
} // namespace bervasto
