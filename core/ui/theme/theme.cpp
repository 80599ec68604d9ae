/*
 * Holds the two frozen seed schemes, the blend that makes the card colour, and the step that turns
 * a ColorScheme into an AppTheme. lightTheme and darkTheme take a scheme from the caller or fall
 * back to the frozen one. themeFrom then copies the scheme, sets the font family and derives
 * cardColor from primary over a surface. Every other AppTheme field keeps its default.
 */
#include "core/ui/theme/theme.h"

#include <cmath>

namespace bervasto {

// Fixed values rather than a run-time call to schemeFromSeed; both seed schemes set the optional
// high container.
ColorScheme seedLightScheme()
{
    ColorScheme s;
    s.dark = false;
    s.primary = 0xFF405F91;
    s.onPrimary = 0xFFFFFFFF;
    s.primaryContainer = 0xFFD6E3FF;
    s.onPrimaryContainer = 0xFF274777;
    s.secondary = 0xFF565F71;
    s.onSecondary = 0xFFFFFFFF;
    s.secondaryContainer = 0xFFDAE2F9;
    s.onSecondaryContainer = 0xFF3E4759;
    s.tertiary = 0xFF6F5575;
    s.onTertiary = 0xFFFFFFFF;
    s.tertiaryContainer = 0xFFF9D8FD;
    s.onTertiaryContainer = 0xFF563E5C;
    s.error = 0xFFBA1A1A;
    s.onError = 0xFFFFFFFF;
    s.errorContainer = 0xFFFFDAD6;
    s.onErrorContainer = 0xFF93000A;
    s.surface = 0xFFF9F9FF;
    s.onSurface = 0xFF191C20;
    s.surfaceVariant = 0xFFE0E2EC;
    s.onSurfaceVariant = 0xFF44474E;
    s.surfaceDim = 0xFFD9D9E0;
    s.surfaceBright = 0xFFF9F9FF;
    s.surfaceContainerLowest = 0xFFFFFFFF;
    s.surfaceContainerLow = 0xFFF3F3FA;
    s.surfaceContainer = 0xFFEDEDF4;
    s.surfaceContainerHigh = 0xFFE7E8EE;
    s.surfaceContainerHighest = 0xFFE2E2E9;
    s.outline = 0xFF74777F;
    s.outlineVariant = 0xFFC4C6D0;
    s.shadow = 0xFF000000;
    s.scrim = 0xFF000000;
    s.inverseSurface = 0xFF2E3036;
    s.onInverseSurface = 0xFFF0F0F7;
    s.inversePrimary = 0xFFAAC7FF;
    s.surfaceTint = 0xFF405F91;
    s.background = 0xFFF9F9FF;
    s.onBackground = 0xFF191C20;
    return s;
}

ColorScheme seedDarkScheme()
{
    ColorScheme s;
    s.dark = true;
    s.primary = 0xFFAAC7FF;
    s.onPrimary = 0xFF09305F;
    s.primaryContainer = 0xFF274777;
    s.onPrimaryContainer = 0xFFD6E3FF;
    s.secondary = 0xFFBEC7DC;
    s.onSecondary = 0xFF283141;
    s.secondaryContainer = 0xFF3E4759;
    s.onSecondaryContainer = 0xFFDAE2F9;
    s.tertiary = 0xFFDCBCE0;
    s.onTertiary = 0xFF3F2844;
    s.tertiaryContainer = 0xFF563E5C;
    s.onTertiaryContainer = 0xFFF9D8FD;
    s.error = 0xFFFFB4AB;
    s.onError = 0xFF690005;
    s.errorContainer = 0xFF93000A;
    s.onErrorContainer = 0xFFFFDAD6;
    s.surface = 0xFF111318;
    s.onSurface = 0xFFE2E2E9;
    s.surfaceVariant = 0xFF44474E;
    s.onSurfaceVariant = 0xFFC4C6D0;
    s.surfaceDim = 0xFF111318;
    s.surfaceBright = 0xFF37393E;
    s.surfaceContainerLowest = 0xFF0C0E13;
    s.surfaceContainerLow = 0xFF191C20;
    s.surfaceContainer = 0xFF1D2024;
    s.surfaceContainerHigh = 0xFF282A2F;
    s.surfaceContainerHighest = 0xFF33353A;
    s.outline = 0xFF8E9099;
    s.outlineVariant = 0xFF44474E;
    s.shadow = 0xFF000000;
    s.scrim = 0xFF000000;
    s.inverseSurface = 0xFFE2E2E9;
    s.onInverseSurface = 0xFF2E3036;
    s.inversePrimary = 0xFF405F91;
    s.surfaceTint = 0xFFAAC7FF;
    s.background = 0xFF111318;
    s.onBackground = 0xFFE2E2E9;
    return s;
}

quint32 tintOver(quint32 color, double opacity, quint32 base)
{
    // Opacity is rounded to an 8-bit alpha: 0.06 gives lround(15.3) = 15, which leaves a weight of
    // 240 for the base.
    const quint32 alpha = static_cast<quint32>(std::lround(255.0 * opacity));
    const quint32 inverse = 255 - alpha;
    auto channel = [&](int shift) {
        const quint32 fg = (color >> shift) & 0xFF;
        const quint32 bg = (base >> shift) & 0xFF;
        // Integer division truncates: fg 200 over bg 100 at alpha 15 gives (3000 + 24000) / 255 =
        // 105.
        return ((alpha * fg + inverse * bg) / 255) << shift;
    };
    // Only the colour channels of color and base are read, and the result is always opaque.
    return 0xFF000000u | channel(16) | channel(8) | channel(0);
}

AppTheme themeFrom(const ColorScheme& scheme)
{
    AppTheme theme;
    theme.scheme = scheme;
    theme.fontFamily = QStringLiteral("Cairo");
    // Dark themes tint the high container, or surface when the scheme has none; light themes tint
    // surface.
    const quint32 base = scheme.dark ? scheme.surfaceContainerHigh.value_or(scheme.surface) : scheme.surface;
    // The dark theme gets the stronger tint, 10 percent against 6.
    theme.cardColor = tintOver(scheme.primary, scheme.dark ? 0.10 : 0.06, base);
    return theme;
}

AppTheme lightTheme(const std::optional<ColorScheme>& scheme)
{
    // value_or takes its argument by value, so the seed scheme is built even when a scheme is
    // given.
    return themeFrom(scheme.value_or(seedLightScheme()));
}

AppTheme darkTheme(const std::optional<ColorScheme>& scheme)
{
    return themeFrom(scheme.value_or(seedDarkScheme()));
}

} // namespace bervasto
