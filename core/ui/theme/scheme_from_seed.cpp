/*
 * Builds a full ColorScheme from one seed colour. Only the seed's hue is kept, and six tonal
 * palettes are made from it at fixed chromas. Each role in kRoleTones then reads its palette at
 * its light or dark tone through argbOf. The table drives every role assignment by member pointer,
 * so a new role needs a new row here.
 */
#include "core/ui/theme/scheme_from_seed.h"

#include "core/ui/theme/hct.h"

#include <cmath>

namespace bervasto {
namespace {

// paletteCount is last so that it sizes the palette array in schemeFromSeed.
enum Palette { primary, secondary, tertiary, neutral, neutralVariant, error, paletteCount };

struct RoleTone {
    // Pointer to the quint32 member of ColorScheme that this row fills.
    quint32 ColorScheme::*role;
    Palette palette;
    double light;
    double dark;
};

// Every role's palette and tone. The high surface container is not in the list: it is optional
// in a scheme, and set below.
const RoleTone kRoleTones[] = {
    { &ColorScheme::primary, Palette::primary, 40, 80 },
    { &ColorScheme::onPrimary, Palette::primary, 100, 20 },
    { &ColorScheme::primaryContainer, Palette::primary, 90, 30 },
    { &ColorScheme::onPrimaryContainer, Palette::primary, 30, 90 },
    { &ColorScheme::inversePrimary, Palette::primary, 80, 40 },
    { &ColorScheme::surfaceTint, Palette::primary, 40, 80 },
    { &ColorScheme::secondary, Palette::secondary, 40, 80 },
    { &ColorScheme::onSecondary, Palette::secondary, 100, 20 },
    { &ColorScheme::secondaryContainer, Palette::secondary, 90, 30 },
    { &ColorScheme::onSecondaryContainer, Palette::secondary, 30, 90 },
    { &ColorScheme::tertiary, Palette::tertiary, 40, 80 },
    { &ColorScheme::onTertiary, Palette::tertiary, 100, 20 },
    { &ColorScheme::tertiaryContainer, Palette::tertiary, 90, 30 },
    { &ColorScheme::onTertiaryContainer, Palette::tertiary, 30, 90 },
    { &ColorScheme::error, Palette::error, 40, 80 },
    { &ColorScheme::onError, Palette::error, 100, 20 },
    { &ColorScheme::errorContainer, Palette::error, 90, 30 },
    { &ColorScheme::onErrorContainer, Palette::error, 30, 90 },
    { &ColorScheme::surface, Palette::neutral, 98, 6 },
    { &ColorScheme::onSurface, Palette::neutral, 10, 90 },
    { &ColorScheme::surfaceDim, Palette::neutral, 87, 6 },
    { &ColorScheme::surfaceBright, Palette::neutral, 98, 24 },
    { &ColorScheme::surfaceContainerLowest, Palette::neutral, 100, 4 },
    { &ColorScheme::surfaceContainerLow, Palette::neutral, 96, 10 },
    { &ColorScheme::surfaceContainer, Palette::neutral, 94, 12 },
    { &ColorScheme::surfaceContainerHighest, Palette::neutral, 90, 22 },
    { &ColorScheme::inverseSurface, Palette::neutral, 20, 90 },
    { &ColorScheme::onInverseSurface, Palette::neutral, 95, 20 },
    { &ColorScheme::shadow, Palette::neutral, 0, 0 },
    { &ColorScheme::scrim, Palette::neutral, 0, 0 },
    { &ColorScheme::background, Palette::neutral, 98, 6 },
    { &ColorScheme::onBackground, Palette::neutral, 10, 90 },
    { &ColorScheme::surfaceVariant, Palette::neutralVariant, 90, 30 },
    { &ColorScheme::onSurfaceVariant, Palette::neutralVariant, 30, 80 },
    { &ColorScheme::outline, Palette::neutralVariant, 50, 60 },
    { &ColorScheme::outlineVariant, Palette::neutralVariant, 80, 30 },
};

struct TonalPalette {
    double hue = 0;
    double chroma = 0;

    // The chroma is a request: argbOf lowers it to what sRGB holds at that hue and tone, so the
    // tones of one palette can differ in actual chroma.
    quint32 tone(double t) const { return argbOf(hue, chroma, t); }
};

} // namespace

ColorScheme schemeFromSeed(quint32 argb, bool dark)
{
    // The seed's own chroma and tone are dropped; only its hue is used.
    const double hue = hctOf(argb | 0xFF000000u).hue;
    TonalPalette palettes[paletteCount];
    palettes[primary] = { hue, 36 };
    palettes[secondary] = { hue, 16 };
    // Wraps past 360: a seed hue of 330 gives a tertiary hue of 30.
    palettes[tertiary] = { std::fmod(hue + 60.0, 360.0), 24 };
    palettes[neutral] = { hue, 6 };
    palettes[neutralVariant] = { hue, 8 };
    // Hue 25 at chroma 84 whatever the seed, so the error colours are the same for every seed.
    palettes[error] = { 25, 84 };

    ColorScheme scheme;
    scheme.dark = dark;
    for (const RoleTone& r : kRoleTones)
        scheme.*r.role = palettes[r.palette].tone(dark ? r.dark : r.light);
    // Set after the loop because the member is optional and not in the table; every scheme built
    // here has it.
    scheme.surfaceContainerHigh = palettes[neutral].tone(dark ? 17 : 92);
    return scheme;
}

} // namespace bervasto
