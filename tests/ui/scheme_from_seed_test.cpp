#include "core/ui/theme/hct.h"
#include "core/ui/theme/scheme_from_seed.h"
#include "ui/scheme_roles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>

namespace bervasto {
namespace {

using test::rolesOf;

std::string hex(quint32 argb)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", argb);
    return text;
}

int channelGap(quint32 a, quint32 b)
{
    int gap = 0;
    for (int shift = 0; shift < 32; shift += 8)
        gap = std::max(gap, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return gap;
}

// The frozen seed schemes were made with the reference colour library; ours gives them again. One
// channel of one role lies 0.0002 below a rounding boundary (198.4998 of 255): the reference stops
// its search at a luminance tolerance, which leaves it just above, so that role may be 1 off.
TEST(SchemeFromSeedTest, TheSeedGivesTheFrozenSchemes)
{
    const std::set<std::pair<bool, std::string>> onTheBoundary { { true, "secondary" } };
    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const ColorScheme made = schemeFromSeed(kSeedColor, dark);
        EXPECT_EQ(made.dark, dark);
        const auto ours = rolesOf(made);
        const auto frozen = rolesOf(dark ? seedDarkScheme() : seedLightScheme());
        EXPECT_EQ(ours.size(), frozen.size());
        for (const auto& [role, value] : frozen) {
            ASSERT_TRUE(ours.count(role)) << role;
            if (onTheBoundary.count({ dark, role }))
                EXPECT_LE(channelGap(ours.at(role), value), 1) << role << " " << hex(ours.at(role));
            else
                EXPECT_EQ(hex(ours.at(role)), hex(value)) << role;
        }
    }
}

// Published CAM16/HCT values of the sRGB primaries and white.
TEST(HctTest, KnownColours)
{
    struct Case {
        quint32 argb;
        double hue, chroma, tone;
    };
    const Case cases[] = {
        { 0xFFFF0000, 27.408, 113.358, 53.233 },
        { 0xFF00FF00, 142.140, 108.410, 87.737 },
        { 0xFF0000FF, 282.788, 87.231, 32.303 },
        { 0xFFFFFFFF, 209.492, 2.869, 100.000 },
    };
    for (const Case& c : cases) {
        const Hct hct = hctOf(c.argb);
        EXPECT_NEAR(hct.hue, c.hue, 0.005) << hex(c.argb);
        EXPECT_NEAR(hct.chroma, c.chroma, 0.005) << hex(c.argb);
        EXPECT_NEAR(hct.tone, c.tone, 0.005) << hex(c.argb);
    }
    EXPECT_EQ(hctOf(0xFF000000).tone, 0.0);
}

double hueGap(double a, double b)
{
    const double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

TEST(HctTest, SolvingKeepsHueAndToneAndClipsChromaToTheGamut)
{
    for (int step = 0; step < 24; ++step) {
        const double hue = step * 15.0;
        for (const double tone : { 5.0, 30.0, 50.0, 70.0, 95.0 }) {
            SCOPED_TRACE(testing::Message() << "hue " << hue << " tone " << tone);
            // A chroma every sRGB hue holds at middle tones comes back as asked; near black and
            // white some hues hold less.
            const Hct mild = hctOf(argbOf(hue, 10, tone));
            EXPECT_NEAR(mild.tone, tone, 0.5);
            if (tone > 20 && tone < 80) {
                EXPECT_NEAR(mild.chroma, 10, 1.5);
                EXPECT_LT(hueGap(mild.hue, hue), 8);
            } else {
                EXPECT_LT(mild.chroma, 12);
            }
            // Far too much chroma gives the gamut's most at that hue and tone: still the hue and
            // tone asked for, and at least the mild colour's chroma.
            const Hct vivid = hctOf(argbOf(hue, 200, tone));
            EXPECT_NEAR(vivid.tone, tone, 0.5);
            // (8-bit rounding moves the hue of faint colours: look at the vivid ones only.)
            if (vivid.chroma > 10) {
                EXPECT_LT(hueGap(vivid.hue, hue), 3);
            }
            EXPECT_GT(vivid.chroma, mild.chroma - 0.5);
            EXPECT_GT(vivid.chroma, tone > 20 && tone < 80 ? 20 : 0);
        }
    }
    EXPECT_EQ(argbOf(120, 50, 0), 0xFF000000u);
    EXPECT_EQ(argbOf(120, 50, 100), 0xFFFFFFFFu);
    EXPECT_EQ(argbOf(120, 0, 50), argbOf(300, 0, 50));
}

// WCAG contrast ratio of two opaque colours.
double contrast(quint32 a, quint32 b)
{
    auto luminance = [](quint32 argb) {
        auto linear = [](quint32 channel) {
            const double c = channel / 255.0;
            return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear((argb >> 16) & 0xFF) + 0.7152 * linear((argb >> 8) & 0xFF)
            + 0.0722 * linear(argb & 0xFF);
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct SeedCase {
    const char* name;
    quint32 seed;
};

class SchemeInvariantsTest : public testing::TestWithParam<SeedCase> { };

TEST_P(SchemeInvariantsTest, RolesKeepTheirHuesTonesAndContrast)
{
    const double seedHue = hctOf(GetParam().seed).hue;
    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const ColorScheme s = schemeFromSeed(GetParam().seed, dark);
        EXPECT_EQ(s.dark, dark);

        // Primary roles carry the seed's hue, tertiary roles a hue 60 degrees on, error a red.
        for (const quint32 role : { s.primary, s.primaryContainer, s.onPrimaryContainer, s.inversePrimary }) {
            const Hct hct = hctOf(role);
            EXPECT_LT(hueGap(hct.hue, seedHue), 4) << hex(role);
            EXPECT_LT(hct.chroma, 37) << hex(role);
            EXPECT_GT(hct.chroma, 10) << hex(role);
        }
        EXPECT_LT(hueGap(hctOf(s.tertiary).hue, seedHue + 60), 5);
        EXPECT_LT(hueGap(hctOf(s.error).hue, 25), 3);
        // Secondary and the neutrals are muted versions of the same hue.
        EXPECT_LT(hctOf(s.secondary).chroma, 17);
        for (const quint32 role : { s.surface, s.onSurface, s.surfaceContainer, s.inverseSurface, s.background })
            EXPECT_LT(hctOf(role).chroma, 7) << hex(role);
        for (const quint32 role : { s.surfaceVariant, s.onSurfaceVariant, s.outline, s.outlineVariant })
            EXPECT_LT(hctOf(role).chroma, 9) << hex(role);

        // The surface ladder: lowest to highest container step away from the page colour, in
        // the order of elevation.
        const double ladder[]
            = { hctOf(s.surfaceContainerLowest).tone, hctOf(s.surfaceContainerLow).tone, hctOf(s.surfaceContainer).tone,
                  hctOf(*s.surfaceContainerHigh).tone, hctOf(s.surfaceContainerHighest).tone };
        for (int i = 1; i < 5; ++i) {
            if (dark)
                EXPECT_GT(ladder[i], ladder[i - 1]) << i;
            else
                EXPECT_LT(ladder[i], ladder[i - 1]) << i;
        }
        EXPECT_LT(hctOf(s.surfaceDim).tone, hctOf(s.surfaceBright).tone);
        if (dark)
            EXPECT_GT(hctOf(s.primary).tone, hctOf(s.primaryContainer).tone);
        else
            EXPECT_LT(hctOf(s.primary).tone, hctOf(s.primaryContainer).tone);

        // Every colour on a colour is readable on it.
        const std::pair<quint32, quint32> pairs[] = {
            { s.primary, s.onPrimary },
            { s.primaryContainer, s.onPrimaryContainer },
            { s.secondary, s.onSecondary },
            { s.secondaryContainer, s.onSecondaryContainer },
            { s.tertiary, s.onTertiary },
            { s.tertiaryContainer, s.onTertiaryContainer },
            { s.error, s.onError },
            { s.errorContainer, s.onErrorContainer },
            { s.surface, s.onSurface },
            { s.surfaceVariant, s.onSurfaceVariant },
            { s.inverseSurface, s.onInverseSurface },
            { s.background, s.onBackground },
            { *s.surfaceContainerHigh, s.onSurface },
        };
        for (const auto& [background, foreground] : pairs)
            EXPECT_GE(contrast(background, foreground), 4.5) << hex(background) << " " << hex(foreground);
        EXPECT_EQ(s.shadow, 0xFF000000u);
        EXPECT_EQ(s.scrim, 0xFF000000u);
        EXPECT_EQ(s.surfaceTint, s.primary);
        EXPECT_EQ(s.inversePrimary, schemeFromSeed(GetParam().seed, !dark).primary);
    }
}

// The seed's alpha plays no part.
TEST_P(SchemeInvariantsTest, AlphaIsIgnored)
{
    EXPECT_EQ(schemeFromSeed(GetParam().seed & 0x00FFFFFFu, false), schemeFromSeed(GetParam().seed, false));
}

INSTANTIATE_TEST_SUITE_P(Seeds, SchemeInvariantsTest,
    testing::Values(SeedCase { "Seed", kSeedColor }, SeedCase { "Amber", 0xFFE08A00 }, SeedCase { "Green", 0xFF2E7D32 },
        SeedCase { "Red", 0xFFC62828 }, SeedCase { "Violet", 0xFF6A4FB3 }),
    [](const testing::TestParamInfo<SeedCase>& info) { return std::string(info.param.name); });

// A grey seed has next to no chroma: its neutral roles are plain greys (each channel within a few
// steps of the others) and the seed's faint hue still gives a well-formed scheme.
TEST(SchemeFromSeedTest, AGreySeedGivesGreySurfaces)
{
    for (const quint32 grey : { 0xFF808080u, 0xFF303030u, 0xFFE0E0E0u }) {
        for (const bool dark : { false, true }) {
            const ColorScheme s = schemeFromSeed(grey, dark);
            for (const quint32 role : { s.surface, s.onSurface, s.surfaceContainer, s.outline, s.background }) {
                const int r = int((role >> 16) & 0xFF), g = int((role >> 8) & 0xFF), b = int(role & 0xFF);
                EXPECT_LE(std::max({ r, g, b }) - std::min({ r, g, b }), 12) << hex(grey) << " " << hex(role);
            }
            EXPECT_NEAR(hctOf(s.primary).tone, dark ? 80 : 40, 0.6);
            EXPECT_GE(contrast(s.primary, s.onPrimary), 4.5);
        }
    }
}

} // namespace
} // namespace bervasto
