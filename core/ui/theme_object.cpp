#include "core/ui/theme_object.h"

namespace bervasto {

UiTheme::UiTheme(QObject* parent) : QObject(parent), lightTheme_(lightTheme()), darkTheme_(darkTheme()) {}

void UiTheme::setDark(bool dark)
{
    if (dark == dark_)
        return;
    dark_ = dark;
    emit changed();
}

void UiTheme::setThemes(const AppTheme& light, const AppTheme& dark)
{
    lightTheme_ = light;
    darkTheme_ = dark;
    emit changed();
}

QColor UiTheme::withAlpha(const QColor& color, qreal alpha) const
{
    QColor c = color;
    c.setAlphaF(static_cast<float>(qBound(0.0, alpha, 1.0)));
    return c;
}

QFont UiTheme::font(int pixelSize, int weight) const
{
    QFont f(current().fontFamily);
    f.setPixelSize(pixelSize);
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}

} // namespace bervasto
