/*
 * Pins the seed colour scheme and the themes built on it. The first test gathers every role of the
 * light and dark seed schemes through rolesOf and checks each against a frozen ARGB table and the
 * CIE L* tone that table gives it. The other tests check that primary stays blue, that the default
 * themes carry the seed schemes, that a card is primary tinted over a base surface, and that
 * tintOver rounds its opacity to an eight-bit alpha.
 */
#include "core/ui/theme/theme.h"
#include "ui/scheme_roles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace bervasto {
namespace {

using test::rolesOf;

// CIE L* of an sRGB colour: the tone of Material's tonal palettes.
double toneOf(quint32 argb)
{
    // Undoes the sRGB transfer curve so the channel is linear light before it is weighted.
    auto linear = [](quint32 channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // Red sits in bits 16–23, green in 8–15 and blue in 0–7; alpha is ignored, so tone depends
    // only on the colour.
    const double y
        = 0.2126 * linear((argb >> 16) & 0xFF) + 0.7152 * linear((argb >> 8) & 0xFF) + 0.0722 * linear(argb & 0xFF);
    // Below (6/29)³ L* is linear in Y; above it, it follows a cube root. White (Y = 1) gives 116 −
    // 16 = 100 and black gives 0.
    return y <= 216.0 / 24389.0 ? y * 24389.0 / 27.0 : 116.0 * std::cbrt(y) - 16.0;
}

// One role of the seed scheme: its expected light and dark ARGB values and the whole-number tones
// those values should measure.
struct Role {
    const char* name;
    quint32 light;
    int lightTone;
    quint32 dark;
    int darkTone;
};

// The tonal-spot scheme of 0xFF1B4D8F: each role's frozen value and the palette tone it must have.
const Role kRoles[] = {
    { "primary", 0xFF405F91, 40, 0xFFAAC7FF, 80 },
    { "onPrimary", 0xFFFFFFFF, 100, 0xFF09305F, 20 },
    { "primaryContainer", 0xFFD6E3FF, 90, 0xFF274777, 30 },
    { "onPrimaryContainer", 0xFF274777, 30, 0xFFD6E3FF, 90 },
    { "secondary", 0xFF565F71, 40, 0xFFBEC7DC, 80 },
    { "onSecondary", 0xFFFFFFFF, 100, 0xFF283141, 20 },
    { "secondaryContainer", 0xFFDAE2F9, 90, 0xFF3E4759, 30 },
    { "onSecondaryContainer", 0xFF3E4759, 30, 0xFFDAE2F9, 90 },
    { "tertiary", 0xFF6F5575, 40, 0xFFDCBCE0, 80 },
    { "onTertiary", 0xFFFFFFFF, 100, 0xFF3F2844, 20 },
    { "tertiaryContainer", 0xFFF9D8FD, 90, 0xFF563E5C, 30 },
    { "onTertiaryContainer", 0xFF563E5C, 30, 0xFFF9D8FD, 90 },
    { "error", 0xFFBA1A1A, 40, 0xFFFFB4AB, 80 },
    { "onError", 0xFFFFFFFF, 100, 0xFF690005, 20 },
    { "errorContainer", 0xFFFFDAD6, 90, 0xFF93000A, 30 },
    { "onErrorContainer", 0xFF93000A, 30, 0xFFFFDAD6, 90 },
    { "surface", 0xFFF9F9FF, 98, 0xFF111318, 6 },
    { "onSurface", 0xFF191C20, 10, 0xFFE2E2E9, 90 },
    { "surfaceVariant", 0xFFE0E2EC, 90, 0xFF44474E, 30 },
    { "onSurfaceVariant", 0xFF44474E, 30, 0xFFC4C6D0, 80 },
    { "surfaceDim", 0xFFD9D9E0, 87, 0xFF111318, 6 },
    { "surfaceBright", 0xFFF9F9FF, 98, 0xFF37393E, 24 },
    { "surfaceContainerLowest", 0xFFFFFFFF, 100, 0xFF0C0E13, 4 },
    { "surfaceContainerLow", 0xFFF3F3FA, 96, 0xFF191C20, 10 },
    { "surfaceContainer", 0xFFEDEDF4, 94, 0xFF1D2024, 12 },
    { "surfaceContainerHigh", 0xFFE7E8EE, 92, 0xFF282A2F, 17 },
    { "surfaceContainerHighest", 0xFFE2E2E9, 90, 0xFF33353A, 22 },
    { "outline", 0xFF74777F, 50, 0xFF8E9099, 60 },
    { "outlineVariant", 0xFFC4C6D0, 80, 0xFF44474E, 30 },
    { "shadow", 0xFF000000, 0, 0xFF000000, 0 },
    { "scrim", 0xFF000000, 0, 0xFF000000, 0 },
    { "inverseSurface", 0xFF2E3036, 20, 0xFFE2E2E9, 90 },
    { "onInverseSurface", 0xFFF0F0F7, 95, 0xFF2E3036, 20 },
    { "inversePrimary", 0xFFAAC7FF, 80, 0xFF405F91, 40 },
    { "surfaceTint", 0xFF405F91, 40, 0xFFAAC7FF, 80 },
    { "background", 0xFFF9F9FF, 98, 0xFF111318, 6 },
    { "onBackground", 0xFF191C20, 10, 0xFFE2E2E9, 90 },
};

TEST(SeedSchemeTest, EveryRoleHasItsFrozenValueAndTone)
{
    const auto light = rolesOf(seedLightScheme());
    const auto dark = rolesOf(seedDarkScheme());
    // rolesOf adds surfaceContainerHigh only when the scheme has it, so a missing or extra role
    // changes the count even if every listed role matches.
    EXPECT_EQ(light.size(), std::size(kRoles));
    EXPECT_EQ(dark.size(), std::size(kRoles));
    for (const Role& role : kRoles) {
        SCOPED_TRACE(role.name);
        ASSERT_TRUE(light.count(role.name));
        ASSERT_TRUE(dark.count(role.name));
        EXPECT_EQ(light.at(role.name), role.light);
        EXPECT_EQ(dark.at(role.name), role.dark);
        // The table's tones are whole numbers while the L* of an eight-bit colour rarely is; the
        // 0.6 margin covers that gap.
        EXPECT_NEAR(toneOf(light.at(role.name)), role.lightTone, 0.6);
        EXPECT_NEAR(toneOf(dark.at(role.name)), role.darkTone, 0.6);
    }
    EXPECT_FALSE(seedLightScheme().dark);
    EXPECT_TRUE(seedDarkScheme().dark);
}

TEST(SeedSchemeTest, PrimaryKeepsTheSeedsHueFamily)
{
    // The seed is a dark blue: its primary roles are blue-dominant in both schemes.
    for (const quint32 primary : { seedLightScheme().primary, seedDarkScheme().primary }) {
        // Requiring b > g > r for both primaries keeps them in the blue family without fixing
        // their exact values.
        const int r = int((primary >> 16) & 0xFF), g = int((primary >> 8) & 0xFF), b = int(primary & 0xFF);
        EXPECT_GT(b, g);
        EXPECT_GT(g, r);
    }
}

TEST(ThemeTest, WithoutAnAccentBothThemesComeFromTheSeed)
{
    EXPECT_EQ(kSeedColor, 0xFF1B4D8Fu);
    EXPECT_EQ(lightTheme().scheme, seedLightScheme());
    EXPECT_EQ(darkTheme().scheme, seedDarkScheme());
}

TEST(ThemeTest, CardsAreTheBaseTintedWithPrimary)
{
    // 6 % of the light primary over the light surface; 10 % of the dark primary over the dark high
    // container, or over the surface when the scheme has no high container.
    EXPECT_EQ(lightTheme().cardColor, 0xFFEEEFF8u);
    EXPECT_EQ(darkTheme().cardColor, 0xFF353A44u);

    // Without the optional high container, the dark card falls back to the surface as its base and
    // comes out darker.
    ColorScheme noHigh = seedDarkScheme();
    noHigh.surfaceContainerHigh.reset();
    EXPECT_EQ(darkTheme(noHigh).cardColor, 0xFF20252Fu);

    // A light scheme ignores its high container: the base is the surface.
    ColorScheme custom = seedLightScheme();
    custom.primary = 0xFFFF0000;
    custom.surface = 0xFFFFFFFF;
    custom.surfaceContainerHigh = 0xFF000000;
    // Red at 6 % over white keeps red at 0xFF and gives 0xF0 for green and blue, so the base was
    // the white surface, not the black high container.
    EXPECT_EQ(lightTheme(custom).cardColor, 0xFFFFF0F0u);
    EXPECT_EQ(lightTheme(custom).scheme, custom);
}

TEST(ThemeTest, TintOverBlendsWithEightBitAlpha)
{
    // Each case is colour, opacity, base, expected. In the last case 0.06 becomes alpha 15, so the
    // red channel is (0x40·15 + 0xF9·240) / 255 ≈ 238, which is 0xEE.
    const std::tuple<quint32, double, quint32, quint32> cases[] = {
        { 0xFF000000, 0.0, 0xFF123456, 0xFF123456 },
        { 0xFF123456, 1.0, 0xFFFFFFFF, 0xFF123456 },
        { 0xFFFFFFFF, 0.5, 0xFF000000, 0xFF808080 },
        { 0xFF405F91, 0.06, 0xFFF9F9FF, 0xFFEEEFF8 },
    };
    for (const auto& [color, opacity, base, expected] : cases)
        EXPECT_EQ(tintOver(color, opacity, base), expected) << opacity;
}

} // namespace
} // namespace bervasto
