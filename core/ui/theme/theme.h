#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace bervasto {

// The Material 3 colour roles, one line each: the scheme struct, its frozen seed values and the
// QML view of it all come from this list.
// clang-format off
#define BERVASTO_COLOR_ROLES(X)                                                                               \
    X(primary) X(onPrimary) X(primaryContainer) X(onPrimaryContainer) X(secondary) X(onSecondary)             \
        X(secondaryContainer) X(onSecondaryContainer) X(tertiary) X(onTertiary) X(tertiaryContainer)          \
            X(onTertiaryContainer) X(error) X(onError) X(errorContainer) X(onErrorContainer) X(surface)       \
                X(onSurface) X(surfaceVariant) X(onSurfaceVariant) X(surfaceDim) X(surfaceBright)             \
                    X(surfaceContainerLowest) X(surfaceContainerLow) X(surfaceContainer)                      \
                        X(surfaceContainerHighest) X(outline) X(outlineVariant) X(shadow) X(scrim)            \
                            X(inverseSurface) X(onInverseSurface) X(inversePrimary) X(surfaceTint)            \
                                X(background) X(onBackground)
// clang-format on

// A colour scheme as ARGB values. The high surface container is optional: a scheme handed in by the
// platform may not have one.
struct ColorScheme {
    bool dark = false;
#define BERVASTO_SCHEME_FIELD(role) quint32 role = 0;
    BERVASTO_COLOR_ROLES(BERVASTO_SCHEME_FIELD)
#undef BERVASTO_SCHEME_FIELD
    std::optional<quint32> surfaceContainerHigh;

    bool operator==(const ColorScheme&) const = default;
};

// The program's own blue, used when the platform gives no accent colour.
inline constexpr quint32 kSeedColor = 0xFF1B4D8Fu;

// The tonal-spot Material 3 schemes of kSeedColor, frozen.
ColorScheme seedLightScheme();
ColorScheme seedDarkScheme();

enum class PageTransition { fadeThrough };
enum class VisualDensity { standard, compact };
enum class FloatingLabel { whenFocusedOrFilled };

struct AppTheme {
    bool useMaterial3 = true;
    ColorScheme scheme;
    QString fontFamily;
    PageTransition pageTransition = PageTransition::fadeThrough;
    VisualDensity density = VisualDensity::compact;
    quint32 cardColor = 0;
    qreal cardElevation = 0;
    qreal cardRadius = 16;
    bool inputFilled = true;
    qreal inputRadius = 12;
    bool inputBorderVisible = false;
    FloatingLabel inputLabel = FloatingLabel::whenFocusedOrFilled;
    bool inputLabelAtStart = true;
    bool inputDense = false;
    qreal appBarScrolledUnderElevation = 0;
    bool appBarCenterTitle = false;
};

// The light and dark themes: of the given scheme, or of the seed's scheme when none is given.
AppTheme lightTheme(const std::optional<ColorScheme>& scheme = std::nullopt);
AppTheme darkTheme(const std::optional<ColorScheme>& scheme = std::nullopt);
AppTheme themeFrom(const ColorScheme& scheme);

// `color` at the given opacity composited over the opaque `base`, with 8-bit alpha.
quint32 tintOver(quint32 color, double opacity, quint32 base);

} // namespace bervasto
