/*
 * Declares the QML singleton Theme. The colour properties read the array shown_, whose slots
 * follow the role list and then the high container and the card colour. Every other property reads
 * current() or a constant member. A change of theme or of darkness is therefore announced twice:
 * changed for the values taken from current(), which switch at once, and colorsChanged for each
 * step as the colours move. The role list macro builds both the getters and the slot enum, so the
 * two stay in the same order.
 */
#pragma once

#include "core/ui/theme/theme.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QVariantAnimation>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <array>

namespace bervasto {

// The theme for QML: `Theme.primary`, `Theme.bodyLarge`, `Theme.cardRadius`, ... of the light or
// the dark theme as `dark` says. The seed's themes unless setThemes gives others (a system accent
// colour). The roles are C++ properties because QML cannot declare properties named "on...".
// A change of `dark` or of the themes moves the colour roles from the old colours to the new ones
// over `transitionDuration` milliseconds on a linear curve (0, the default: at once); every binding
// follows, nothing is made again.
class UiTheme : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed)
    Q_PROPERTY(
        int transitionDuration READ transitionDuration WRITE setTransitionDuration NOTIFY transitionDurationChanged)
    Q_PROPERTY(QColor primary READ primary NOTIFY colorsChanged)
    Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY colorsChanged)
    Q_PROPERTY(QColor primaryContainer READ primaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor onPrimaryContainer READ onPrimaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSecondary READ onSecondary NOTIFY colorsChanged)
    Q_PROPERTY(QColor secondaryContainer READ secondaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSecondaryContainer READ onSecondaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor tertiary READ tertiary NOTIFY colorsChanged)
    Q_PROPERTY(QColor onTertiary READ onTertiary NOTIFY colorsChanged)
    Q_PROPERTY(QColor tertiaryContainer READ tertiaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor onTertiaryContainer READ onTertiaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor error READ error NOTIFY colorsChanged)
    Q_PROPERTY(QColor onError READ onError NOTIFY colorsChanged)
    Q_PROPERTY(QColor errorContainer READ errorContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor onErrorContainer READ onErrorContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor surface READ surface NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSurface READ onSurface NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceVariant READ surfaceVariant NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSurfaceVariant READ onSurfaceVariant NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceDim READ surfaceDim NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceBright READ surfaceBright NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceContainerLowest READ surfaceContainerLowest NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceContainerLow READ surfaceContainerLow NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceContainer READ surfaceContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceContainerHigh READ surfaceContainerHigh NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceContainerHighest READ surfaceContainerHighest NOTIFY colorsChanged)
    Q_PROPERTY(QColor outline READ outline NOTIFY colorsChanged)
    Q_PROPERTY(QColor outlineVariant READ outlineVariant NOTIFY colorsChanged)
    Q_PROPERTY(QColor shadow READ shadow NOTIFY colorsChanged)
    Q_PROPERTY(QColor scrim READ scrim NOTIFY colorsChanged)
    Q_PROPERTY(QColor inverseSurface READ inverseSurface NOTIFY colorsChanged)
    Q_PROPERTY(QColor onInverseSurface READ onInverseSurface NOTIFY colorsChanged)
    Q_PROPERTY(QColor inversePrimary READ inversePrimary NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceTint READ surfaceTint NOTIFY colorsChanged)
    Q_PROPERTY(QColor background READ background NOTIFY colorsChanged)
    Q_PROPERTY(QColor onBackground READ onBackground NOTIFY colorsChanged)
    Q_PROPERTY(QColor cardColor READ cardColor NOTIFY colorsChanged)
    Q_PROPERTY(QString fontFamily READ fontFamily NOTIFY changed)
    Q_PROPERTY(QString iconFamily READ iconFamily CONSTANT)
    Q_PROPERTY(QFont displayLarge READ displayLarge NOTIFY changed)
    Q_PROPERTY(QFont displayMedium READ displayMedium NOTIFY changed)
    Q_PROPERTY(QFont displaySmall READ displaySmall NOTIFY changed)
    Q_PROPERTY(QFont headlineLarge READ headlineLarge NOTIFY changed)
    Q_PROPERTY(QFont headlineMedium READ headlineMedium NOTIFY changed)
    Q_PROPERTY(QFont headlineSmall READ headlineSmall NOTIFY changed)
    Q_PROPERTY(QFont titleLarge READ titleLarge NOTIFY changed)
    Q_PROPERTY(QFont titleMedium READ titleMedium NOTIFY changed)
    Q_PROPERTY(QFont titleSmall READ titleSmall NOTIFY changed)
    Q_PROPERTY(QFont bodyLarge READ bodyLarge NOTIFY changed)
    Q_PROPERTY(QFont bodyMedium READ bodyMedium NOTIFY changed)
    Q_PROPERTY(QFont bodySmall READ bodySmall NOTIFY changed)
    Q_PROPERTY(QFont labelLarge READ labelLarge NOTIFY changed)
    Q_PROPERTY(QFont labelMedium READ labelMedium NOTIFY changed)
    Q_PROPERTY(QFont labelSmall READ labelSmall NOTIFY changed)
    Q_PROPERTY(qreal cardRadius READ cardRadius NOTIFY changed)
    Q_PROPERTY(qreal fieldRadius READ fieldRadius NOTIFY changed)
    Q_PROPERTY(qreal densityOffset READ densityOffset NOTIFY changed)
    Q_PROPERTY(QString pageTransition READ pageTransition NOTIFY changed)
    Q_PROPERTY(int pageTransitionDuration MEMBER pageTransitionDuration_ CONSTANT)
    Q_PROPERTY(qreal cardElevation READ cardElevation NOTIFY changed)
    Q_PROPERTY(bool inputFilled READ inputFilled NOTIFY changed)
    Q_PROPERTY(bool inputBorderVisible READ inputBorderVisible NOTIFY changed)
    Q_PROPERTY(bool inputDense READ inputDense NOTIFY changed)
    Q_PROPERTY(bool inputLabelAtStart READ inputLabelAtStart NOTIFY changed)
    Q_PROPERTY(bool appBarCenterTitle READ appBarCenterTitle NOTIFY changed)
    Q_PROPERTY(qreal appBarScrolledUnderElevation READ appBarScrolledUnderElevation NOTIFY changed)
    Q_PROPERTY(qreal readableWidth MEMBER readableWidth_ CONSTANT)
    Q_PROPERTY(qreal shapeExtraSmall MEMBER shapeExtraSmall_ CONSTANT)
    Q_PROPERTY(qreal shapeSmall MEMBER shapeSmall_ CONSTANT)
    Q_PROPERTY(qreal shapeMedium MEMBER shapeMedium_ CONSTANT)
    Q_PROPERTY(qreal shapeLarge MEMBER shapeLarge_ CONSTANT)
    Q_PROPERTY(qreal shapeExtraLarge MEMBER shapeExtraLarge_ CONSTANT)
    Q_PROPERTY(qreal hoverOpacity MEMBER hoverOpacity_ CONSTANT)
    Q_PROPERTY(qreal focusOpacity MEMBER focusOpacity_ CONSTANT)
    Q_PROPERTY(qreal pressedOpacity MEMBER pressedOpacity_ CONSTANT)
    Q_PROPERTY(qreal disabledContainerOpacity MEMBER disabledContainerOpacity_ CONSTANT)
    Q_PROPERTY(qreal disabledContentOpacity MEMBER disabledContentOpacity_ CONSTANT)
    Q_PROPERTY(int durationShort MEMBER durationShort_ CONSTANT)
    Q_PROPERTY(int durationMedium MEMBER durationMedium_ CONSTANT)
    Q_PROPERTY(int durationLong MEMBER durationLong_ CONSTANT)
    Q_PROPERTY(QVariantList easingStandard READ easingStandard CONSTANT)
    Q_PROPERTY(QVariantList easingEmphasizedDecelerate READ easingEmphasizedDecelerate CONSTANT)
    Q_PROPERTY(QVariantList easingEmphasizedAccelerate READ easingEmphasizedAccelerate CONSTANT)

public:
    // Starts out showing the light theme's colours, with no transition.
    explicit UiTheme(QObject* parent = nullptr);

    bool dark() const { return dark_; }
    // Does nothing when the value is unchanged; otherwise it emits changed and moves the colours.
    void setDark(bool dark);
    int transitionDuration() const { return transitionDuration_; }
    // Negative values are stored as 0, and a running transition keeps its old duration.
    void setTransitionDuration(int millis);
    // The running change of colours, for whoever must follow or drive it (tests).
    QVariantAnimation& transition() { return transition_; }

    // Replaces both themes, for example with the schemes of a system accent colour.
    void setThemes(const AppTheme& light, const AppTheme& dark);
    // The fonts, radii and flags read through this, so they follow dark_ at once rather than
    // animating.
    const AppTheme& current() const { return dark_ ? darkTheme_ : lightTheme_; }

// Each getter reads the slot of the same name from shown_, so a read in the middle of a transition
// returns the blended colour, alpha byte included.
#define BERVASTO_ROLE_GETTER(role)                                                                                     \
    QColor role() const                                                                                                \
    {                                                                                                                  \
        return QColor::fromRgba(shown_[slot_##role]);                                                                  \
    }
    // Expands to one getter for each role in the list.
    BERVASTO_COLOR_ROLES(BERVASTO_ROLE_GETTER)
#undef BERVASTO_ROLE_GETTER
    // Without a high container in the scheme, components use the plain container level.
    QColor surfaceContainerHigh() const
    {
        // colorsOf fills this slot, falling back to surfaceContainer when the scheme has no high
        // container.
        return QColor::fromRgba(shown_[slotSurfaceContainerHigh]);
    }
    QColor cardColor() const
    {
        // Animated together with the roles, although it is not in the role list.
        return QColor::fromRgba(shown_[slotCardColor]);
    }

    QString fontFamily() const
    {
        return current().fontFamily;
    }
    QString iconFamily() const
    {
        // A fixed family name, the same for every theme.
        return QStringLiteral("Material Symbols Outlined");
    }
    QFont displayLarge() const
    {
        // Each type-scale role is a pixel size and weight passed to font(); 400 and 500 are the
        // QFont::Weight values Normal and Medium.
        return font(57, 400);
    }
    QFont displayMedium() const
    {
        return font(45, 400);
    }
    QFont displaySmall() const
    {
        return font(36, 400);
    }
    QFont headlineLarge() const
    {
        return font(32, 400);
    }
    QFont headlineMedium() const
    {
        return font(28, 400);
    }
    QFont headlineSmall() const
    {
        return font(24, 400);
    }
    QFont titleLarge() const
    {
        return font(22, 400);
    }
    QFont titleMedium() const
    {
        // The title and label roles use weight 500, the others 400.
        return font(16, 500);
    }
    QFont titleSmall() const
    {
        return font(14, 500);
    }
    QFont bodyLarge() const
    {
        return font(16, 400);
    }
    QFont bodyMedium() const
    {
        return font(14, 400);
    }
    QFont bodySmall() const
    {
        return font(12, 400);
    }
    QFont labelLarge() const
    {
        return font(14, 500);
    }
    QFont labelMedium() const
    {
        return font(12, 500);
    }
    QFont labelSmall() const
    {
        return font(11, 500);
    }

    qreal cardRadius() const
    {
        return current().cardRadius;
    }
    qreal fieldRadius() const
    {
        return current().inputRadius;
    }
    // Compact density takes 8 logical pixels off the standard control heights.
    qreal densityOffset() const
    {
        // AppTheme defaults to compact, so this is -8 unless a theme sets standard density.
        return current().density == VisualDensity::compact ? -8 : 0;
    }
    QString pageTransition() const;
    qreal cardElevation() const
    {
        return current().cardElevation;
    }
    bool inputFilled() const
    {
        return current().inputFilled;
    }
    bool inputBorderVisible() const
    {
        return current().inputBorderVisible;
    }
    bool inputDense() const
    {
        return current().inputDense;
    }
    bool inputLabelAtStart() const
    {
        return current().inputLabelAtStart;
    }
    bool appBarCenterTitle() const
    {
        return current().appBarCenterTitle;
    }
    qreal appBarScrolledUnderElevation() const
    {
        return current().appBarScrolledUnderElevation;
    }
    QVariantList easingStandard() const
    {
        // Six numbers in the order QML's Easing.Bezier takes them: two control points, then the
        // end point (1, 1).
        return { 0.2, 0.0, 0.0, 1.0, 1.0, 1.0 };
    }
    QVariantList easingEmphasizedDecelerate() const
    {
        return { 0.05, 0.7, 0.1, 1.0, 1.0, 1.0 };
    }
    QVariantList easingEmphasizedAccelerate() const
    {
        return { 0.3, 0.0, 0.8, 0.15, 1.0, 1.0 };
    }

    // Returns a copy of color with its alpha clamped to 0..1; the argument is not changed.
    Q_INVOKABLE QColor withAlpha(const QColor& color, qreal alpha) const;

signals:
    // Tells bindings to re-read every property that comes from current(): fonts, radii, flags and
    // dark itself.
    void changed();
    // The colour roles moved: every step of a transition, or at once.
    void colorsChanged();
    void transitionDurationChanged();

private:
    // The colour roles in their list's order, then the high container and the card colour.
    enum ColorSlot : int {
// One slot for each role, named after it, in the list's order so the getters index the right
// entry.
#define BERVASTO_ROLE_SLOT(role) slot_##role,
        BERVASTO_COLOR_ROLES(BERVASTO_ROLE_SLOT)
#undef BERVASTO_ROLE_SLOT
            slotSurfaceContainerHigh,
        slotCardColor,
        // Last, so that it counts the slots and sizes Colors.
        slotCount
    };
    using Colors = std::array<quint32, slotCount>;

    // Static and pure: it builds the colours from a theme without touching the object's state.
    static Colors colorsOf(const AppTheme& theme);
    // Sets to_ from current() and either starts the animation, jumps there at once, or does
    // nothing.
    void retheme();
    // Sets shown_ to the blend at progress and emits colorsChanged when it differs.
    void step(qreal progress);
    // A font of the current family at the given pixel size and weight.
    QFont font(int pixelSize, int weight) const;

    // Both are set to the seed themes in the constructor until setThemes replaces them.
    AppTheme lightTheme_;
    AppTheme darkTheme_;
    // false at the start, which matches shown_ being built from the light theme.
    bool dark_ = false;
    // 0 makes every retheme jump straight to the new colours.
    int transitionDuration_ = 0;
    // What the colour getters read; it changes only in retheme and step.
    Colors shown_ {};
    // The colours a running transition starts from, taken from shown_ when it begins.
    Colors from_ {};
    // The colours of the current theme that the transition moves toward.
    Colors to_ {};
    // Drives step through the connections made in the constructor; retheme stops it before each
    // new target.
    QVariantAnimation transition_;
    // Corner radii in logical pixels, from extra small up to extra large.
    qreal shapeExtraSmall_ = 4;
    qreal shapeSmall_ = 8;
    qreal shapeMedium_ = 12;
    qreal shapeLarge_ = 16;
    qreal shapeExtraLarge_ = 28;
    // State-layer opacities as fractions, suited to withAlpha.
    qreal hoverOpacity_ = 0.08;
    qreal focusOpacity_ = 0.10;
    qreal pressedOpacity_ = 0.10;
    qreal disabledContainerOpacity_ = 0.12;
    qreal disabledContentOpacity_ = 0.38;
    // Motion durations in milliseconds.
    int durationShort_ = 150;
    int durationMedium_ = 250;
    int durationLong_ = 400;
    // In milliseconds, and separate from the colour transition's duration.
    int pageTransitionDuration_ = 300;
    // The widest that forms and lists grow on a wide window; they stay centred beyond it.
    qreal readableWidth_ = 840;
};

} // namespace bervasto
