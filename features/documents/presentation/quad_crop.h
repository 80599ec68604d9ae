#pragma once

#include "features/documents/scan/scan_image.h"

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace bervasto {

// The corner editor: the photo fitted into the box with a frame of four draggable corners. A drag
// hands a new corner list to cornersEdited; the owner stores it and gives it back as `corners`.
class QuadCrop : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(QVariantList corners READ corners WRITE setCorners NOTIFY cornersChanged)
    Q_PROPERTY(QColor primaryColor READ primaryColor WRITE setPrimaryColor NOTIFY primaryColorChanged)
    Q_PROPERTY(int activeCorner READ activeCorner NOTIFY activeCornerChanged)
    Q_PROPERTY(QRectF imageRect READ imageRect NOTIFY imageRectChanged)

public:
    explicit QuadCrop(QQuickItem* parent = nullptr);

    QImage image() const { return image_; }
    void setImage(const QImage& image);
    QVariantList corners() const;
    void setCorners(const QVariantList& corners);
    QColor primaryColor() const { return primaryColor_; }
    void setPrimaryColor(const QColor& color);
    int activeCorner() const { return active_; }
    QRectF imageRect() const { return imageRect_; }

    // Corner i on screen, for tests and the accessibility layer.
    Q_INVOKABLE QPointF cornerPoint(int i) const;

    void paint(QPainter* painter) override;

signals:
    void imageChanged();
    void cornersChanged();
    void primaryColorChanged();
    void activeCornerChanged();
    void imageRectChanged();
    void cornersEdited(const QVariantList& corners);

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;

private:
    void relayout();
    void setActive(int corner);

    QImage image_;
    scan::Corners corners_ = scan::kDefaultCorners;
    QColor primaryColor_ { 0x35, 0x5c, 0xa8 };
    int active_ = -1;
    QRectF imageRect_;
};

} // namespace bervasto
