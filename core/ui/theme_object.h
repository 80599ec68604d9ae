#pragma once

#include "app/theme/theme.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace bervasto {

// The theme for QML: `Theme.primary`, `Theme.bodyLarge`, `Theme.cardRadius`, ... of the light or
// the dark theme as `dark` says. The seed's themes unless setThemes gives others (a system accent
// colour). The roles are C++ properties because QML cannot declare properties named "on...".
class UiTheme : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed)
    Q_PROPERTY(QColor primary READ primary NOTIFY changed)
    Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY changed)
    Q_PROPERTY(QColor primaryContainer READ primaryContainer NOTIFY changed)
    Q_PROPERTY(QColor onPrimaryContainer READ onPrimaryContainer NOTIFY changed)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY changed)
    Q_PROPERTY(QColor onSecondary READ onSecondary NOTIFY changed)
    Q_PROPERTY(QColor secondaryContainer READ secondaryContainer NOTIFY changed)
    Q_PROPERTY(QColor onSecondaryContainer READ onSecondaryContainer NOTIFY changed)
    Q_PROPERTY(QColor tertiary READ tertiary NOTIFY changed)
    Q_PROPERTY(QColor onTertiary READ onTertiary NOTIFY changed)
    Q_PROPERTY(QColor tertiaryContainer READ tertiaryContainer NOTIFY changed)
    Q_PROPERTY(QColor onTertiaryContainer READ onTertiaryContainer NOTIFY changed)
    Q_PROPERTY(QColor error READ error NOTIFY changed)
    Q_PROPERTY(QColor onError READ onError NOTIFY changed)
    Q_PROPERTY(QColor errorContainer READ errorContainer NOTIFY changed)
    Q_PROPERTY(QColor onErrorContainer READ onErrorContainer NOTIFY changed)
    Q_PROPERTY(QColor surface READ surface NOTIFY changed)
    Q_PROPERTY(QColor onSurface READ onSurface NOTIFY changed)
    Q_PROPERTY(QColor surfaceVariant READ surfaceVariant NOTIFY changed)
    Q_PROPERTY(QColor onSurfaceVariant READ onSurfaceVariant NOTIFY changed)
    Q_PROPERTY(QColor surfaceDim READ surfaceDim NOTIFY changed)
    Q_PROPERTY(QColor surfaceBright READ surfaceBright NOTIFY changed)
    Q_PROPERTY(QColor surfaceContainerLowest READ surfaceContainerLowest NOTIFY changed)
    Q_PROPERTY(QColor surfaceContainerLow READ surfaceContainerLow NOTIFY changed)
    Q_PROPERTY(QColor surfaceContainer READ surfaceContainer NOTIFY changed)
    Q_PROPERTY(QColor surfaceContainerHigh READ surfaceContainerHigh NOTIFY changed)
    Q_PROPERTY(QColor surfaceContainerHighest READ surfaceContainerHighest NOTIFY changed)
    Q_PROPERTY(QColor outline READ outline NOTIFY changed)
    Q_PROPERTY(QColor outlineVariant READ outlineVariant NOTIFY changed)
    Q_PROPERTY(QColor shadow READ shadow NOTIFY changed)
    Q_PROPERTY(QColor scrim READ scrim NOTIFY changed)
    Q_PROPERTY(QColor inverseSurface READ inverseSurface NOTIFY changed)
    Q_PROPERTY(QColor onInverseSurface READ onInverseSurface NOTIFY changed)
    Q_PROPERTY(QColor inversePrimary READ inversePrimary NOTIFY changed)
    Q_PROPERTY(QColor surfaceTint READ surfaceTint NOTIFY changed)
    Q_PROPERTY(QColor background READ background NOTIFY changed)
    Q_PROPERTY(QColor onBackground READ onBackground NOTIFY changed)
    Q_PROPERTY(QColor cardColor READ cardColor NOTIFY changed)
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
    explicit UiTheme(QObject* parent = nullptr);

    bool dark() const { return dark_; }
    void setDark(bool dark);

    // Replaces both themes, for example with the schemes of a system accent colour.
    void setThemes(const AppTheme& light, const AppTheme& dark);
    const AppTheme& current() const { return dark_ ? darkTheme_ : lightTheme_; }

    QColor primary() const { return QColor::fromRgba(current().scheme.primary); }
    QColor onPrimary() const { return QColor::fromRgba(current().scheme.onPrimary); }
    QColor primaryContainer() const { return QColor::fromRgba(current().scheme.primaryContainer); }
    QColor onPrimaryContainer() const { return QColor::fromRgba(current().scheme.onPrimaryContainer); }
    QColor secondary() const { return QColor::fromRgba(current().scheme.secondary); }
    QColor onSecondary() const { return QColor::fromRgba(current().scheme.onSecondary); }
    QColor secondaryContainer() const { return QColor::fromRgba(current().scheme.secondaryContainer); }
    QColor onSecondaryContainer() const { return QColor::fromRgba(current().scheme.onSecondaryContainer); }
    QColor tertiary() const { return QColor::fromRgba(current().scheme.tertiary); }
    QColor onTertiary() const { return QColor::fromRgba(current().scheme.onTertiary); }
    QColor tertiaryContainer() const { return QColor::fromRgba(current().scheme.tertiaryContainer); }
    QColor onTertiaryContainer() const { return QColor::fromRgba(current().scheme.onTertiaryContainer); }
    QColor error() const { return QColor::fromRgba(current().scheme.error); }
    QColor onError() const { return QColor::fromRgba(current().scheme.onError); }
    QColor errorContainer() const { return QColor::fromRgba(current().scheme.errorContainer); }
    QColor onErrorContainer() const { return QColor::fromRgba(current().scheme.onErrorContainer); }
    QColor surface() const { return QColor::fromRgba(current().scheme.surface); }
    QColor onSurface() const { return QColor::fromRgba(current().scheme.onSurface); }
    QColor surfaceVariant() const { return QColor::fromRgba(current().scheme.surfaceVariant); }
    QColor onSurfaceVariant() const { return QColor::fromRgba(current().scheme.onSurfaceVariant); }
    QColor surfaceDim() const { return QColor::fromRgba(current().scheme.surfaceDim); }
    QColor surfaceBright() const { return QColor::fromRgba(current().scheme.surfaceBright); }
    QColor surfaceContainerLowest() const { return QColor::fromRgba(current().scheme.surfaceContainerLowest); }
    QColor surfaceContainerLow() const { return QColor::fromRgba(current().scheme.surfaceContainerLow); }
    QColor surfaceContainer() const { return QColor::fromRgba(current().scheme.surfaceContainer); }
    // Without a high container in the scheme, components use the plain container level.
    QColor surfaceContainerHigh() const
    {
        const ColorScheme& s = current().scheme;
        return QColor::fromRgba(s.surfaceContainerHigh.value_or(s.surfaceContainer));
    }
    QColor surfaceContainerHighest() const { return QColor::fromRgba(current().scheme.surfaceContainerHighest); }
    QColor outline() const { return QColor::fromRgba(current().scheme.outline); }
    QColor outlineVariant() const { return QColor::fromRgba(current().scheme.outlineVariant); }
    QColor shadow() const { return QColor::fromRgba(current().scheme.shadow); }
    QColor scrim() const { return QColor::fromRgba(current().scheme.scrim); }
    QColor inverseSurface() const { return QColor::fromRgba(current().scheme.inverseSurface); }
    QColor onInverseSurface() const { return QColor::fromRgba(current().scheme.onInverseSurface); }
    QColor inversePrimary() const { return QColor::fromRgba(current().scheme.inversePrimary); }
    QColor surfaceTint() const { return QColor::fromRgba(current().scheme.surfaceTint); }
    QColor background() const { return QColor::fromRgba(current().scheme.background); }
    QColor onBackground() const { return QColor::fromRgba(current().scheme.onBackground); }
    QColor cardColor() const { return QColor::fromRgba(current().cardColor); }

    QString fontFamily() const { return current().fontFamily; }
    QString iconFamily() const { return QStringLiteral("Material Symbols Outlined"); }
    QFont displayLarge() const { return font(57, 400); }
    QFont displayMedium() const { return font(45, 400); }
    QFont displaySmall() const { return font(36, 400); }
    QFont headlineLarge() const { return font(32, 400); }
    QFont headlineMedium() const { return font(28, 400); }
    QFont headlineSmall() const { return font(24, 400); }
    QFont titleLarge() const { return font(22, 400); }
    QFont titleMedium() const { return font(16, 500); }
    QFont titleSmall() const { return font(14, 500); }
    QFont bodyLarge() const { return font(16, 400); }
    QFont bodyMedium() const { return font(14, 400); }
    QFont bodySmall() const { return font(12, 400); }
    QFont labelLarge() const { return font(14, 500); }
    QFont labelMedium() const { return font(12, 500); }
    QFont labelSmall() const { return font(11, 500); }

    qreal cardRadius() const { return current().cardRadius; }
    qreal fieldRadius() const { return current().inputRadius; }
    // Compact density takes 8 logical pixels off the standard control heights.
    qreal densityOffset() const { return current().density == VisualDensity::compact ? -8 : 0; }
    QVariantList easingStandard() const { return {0.2, 0.0, 0.0, 1.0, 1.0, 1.0}; }
    QVariantList easingEmphasizedDecelerate() const { return {0.05, 0.7, 0.1, 1.0, 1.0, 1.0}; }
    QVariantList easingEmphasizedAccelerate() const { return {0.3, 0.0, 0.8, 0.15, 1.0, 1.0}; }

    Q_INVOKABLE QColor withAlpha(const QColor& color, qreal alpha) const;

signals:
    void changed();

private:
    QFont font(int pixelSize, int weight) const;

    AppTheme lightTheme_;
    AppTheme darkTheme_;
    bool dark_ = false;
    qreal shapeExtraSmall_ = 4;
    qreal shapeSmall_ = 8;
    qreal shapeMedium_ = 12;
    qreal shapeLarge_ = 16;
    qreal shapeExtraLarge_ = 28;
    qreal hoverOpacity_ = 0.08;
    qreal focusOpacity_ = 0.10;
    qreal pressedOpacity_ = 0.10;
    qreal disabledContainerOpacity_ = 0.12;
    qreal disabledContentOpacity_ = 0.38;
    int durationShort_ = 150;
    int durationMedium_ = 250;
    int durationLong_ = 400;
};

} // namespace bervasto
