/*
 * A QML item that paints the scales logo through paintLogo at whatever size the item has, 88 by 88
 * unless set otherwise.
 */
#include "core/ui/logo/app_logo.h"

#include "core/ui/logo/logo_painter.h"

#include <QPainter>

namespace bervasto {

AppLogo::AppLogo(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setImplicitSize(88, 88);
    setAntialiasing(true);
}

void AppLogo::paint(QPainter* painter)
{
    paintLogo(*painter, size(), LogoVariant::scalesBold);
}

} // namespace bervasto

#include "moc_app_logo.cpp"
