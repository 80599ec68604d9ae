/*
 * Provides a QML item that paints the photo fitted by quad::fit, dims everything outside the
 * four-corner frame and draws the corner handles. Corners are held as fractions of the photo, so
 * they survive resizing. relayout recomputes the screen rectangle whenever the image or the item's
 * geometry changes. A press picks the active corner, a move emits cornersEdited without changing
 * corners_, and a release or ungrab clears the active corner. The owner must write the edited list
 * back through setCorners for the frame to move.
 */
#include "features/documents/presentation/quad_crop.h"

#include "features/documents/presentation/quad_geometry.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace bervasto {

QuadCrop::QuadCrop(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    // Only left-button presses reach mousePressEvent.
    setAcceptedMouseButtons(Qt::LeftButton);
    setAntialiasing(true);
}

void QuadCrop::setImage(const QImage& image)
{
    // QImage equality compares contents, so setting identical pixels does not relayout or repaint.
    if (image_ == image)
        return;
    image_ = image;
    emit imageChanged();
    relayout();
    update();
}

QVariantList QuadCrop::corners() const
{
    return quad::toVariantList(corners_);
}

void QuadCrop::setCorners(const QVariantList& corners)
{
    const std::optional<scan::Corners> parsed = quad::fromVariantList(corners);
    // A list that fails to parse is ignored silently, and the previous corners stay.
    if (!parsed || *parsed == corners_)
        return;
    corners_ = *parsed;
    emit cornersChanged();
    update();
}

void QuadCrop::setPrimaryColor(const QColor& color)
{
    if (primaryColor_ == color)
        return;
    primaryColor_ = color;
    emit primaryColorChanged();
    update();
}

QPointF QuadCrop::cornerPoint(int i) const
{
    // An index outside 0..3 gives the point (0, 0).
    if (i < 0 || i > 3)
        return {};
    return quad::point(imageRect_, corners_, i);
}

void QuadCrop::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    relayout();
}

void QuadCrop::relayout()
{
    // A null image gives an empty rectangle, which paint skips and mouseMoveEvent ignores.
    const QRectF rect = image_.isNull() ? QRectF() : quad::fit(size(), QSizeF(image_.size()));
    if (rect == imageRect_)
        return;
    imageRect_ = rect;
    emit imageRectChanged();
    update();
}

void QuadCrop::setActive(int corner)
{
    if (active_ == corner)
        return;
    active_ = corner;
    emit activeCornerChanged();
    update();
}

void QuadCrop::mousePressEvent(QMouseEvent* event)
{
    // Pressing farther than kGrabRadius from every corner sets -1, so later moves edit nothing.
    // For example, a corner at (100, 100) and a press at (140, 140) are 56.57 apart, which is
    // beyond 56, so no corner is grabbed.
    const std::optional<int> picked = quad::pick(imageRect_, corners_, event->position());
    setActive(picked ? *picked : -1);
    event->accept();
}

void QuadCrop::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (active_ < 0 || imageRect_.width() <= 0)
        return;
    // The new list is based on the stored corners_. Until the owner writes it back, each move
    // replaces only the active corner's pair.
    emit cornersEdited(quad::toVariantList(quad::move(imageRect_, corners_, active_, event->position())));
}

void QuadCrop::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    setActive(-1);
}

void QuadCrop::mouseUngrabEvent()
{
    // Covers a grab taken away mid-drag, so no corner stays enlarged.
    setActive(-1);
}

void QuadCrop::paint(QPainter* painter)
{
    if (image_.isNull() || imageRect_.isEmpty())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(imageRect_, image_);

    QPolygonF quadrilateral;
    for (int i = 0; i < 4; ++i)
        quadrilateral << cornerPoint(i);
    QPainterPath inside;
    inside.addPolygon(quadrilateral);
    inside.closeSubpath();
    QPainterPath box;
    // The dimmed area is the whole item minus the frame's polygon, so the margins around the photo
    // darken too.
    box.addRect(QRectF(QPointF(0, 0), size()));
    painter->fillPath(box.subtracted(inside), QColor(0, 0, 0, 140)); // 55 %

    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(Qt::white, 2));
    painter->setBrush(Qt::NoBrush);
    painter->drawPolygon(quadrilateral);
    for (int i = 0; i < 4; ++i) {
        const QPointF centre = quadrilateral[i];
        // The corner being dragged is drawn larger, at a radius of 18 instead of 14.
        const double radius = i == active_ ? 18 : 14;
        painter->setPen(QPen(primaryColor_, 3));
        painter->setBrush(Qt::white);
        painter->drawEllipse(centre, radius, radius);
        painter->setPen(Qt::NoPen);
        painter->setBrush(primaryColor_);
        painter->drawEllipse(centre, 4, 4);
    }
}

} // namespace bervasto

#include "moc_quad_crop.cpp"
