/*
 * Turns a canvas size into the scales logo's shapes and paints them. logoGeometry derives the
 * pillar, knob, beam, base and two pans, each pan built by panAt. paintLogo draws that geometry
 * over a rounded gradient square. logoImage renders it into a transparent square image, and the
 * SVG writer reuses the same geometry, so the icons match the painted logo.
 */
#include "core/ui/logo/logo_painter.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace bervasto {

namespace {

LogoPan panAt(QPointF hook, qreal s)
{
    LogoPan pan;
    // Every length scales with s: for s = 256 the cord drops 53.76, the chord is 81.92 wide and
    // the arc radius is 47.104.
    const qreal bowlY = hook.y() + 0.21 * s;
    const qreal halfChord = 0.16 * s;
    pan.cord = QLineF(hook, QPointF(hook.x(), bowlY));
    pan.chordStart = QPointF(hook.x() - halfChord, bowlY);
    pan.chordEnd = QPointF(hook.x() + halfChord, bowlY);
    pan.arcRadius = 1.15 * halfChord;

    // The shorter arc below the chord: its centre lies above the chord's midpoint.
    const qreal r = pan.arcRadius;
    // The radius is 1.15 times the half chord, so the root is real. For s = 256, rise ≈ 23.26 and
    // half ≈ 29.6°, giving a 120.8° sweep from 209.6° through 270°, the bottom, to the chord's
    // end.
    const qreal rise = std::sqrt(r * r - halfChord * halfChord);
    const QPointF centre(hook.x(), bowlY - rise);
    const qreal half = std::atan2(rise, halfChord) * 180.0 / std::numbers::pi;
    // Qt's angles run counter-clockwise on screen from 3 o'clock; the start point sits at 180 + half.
    QPainterPath bowl(pan.chordStart);
    bowl.arcTo(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), 180.0 + half, 180.0 - 2 * half);
    // Closing the path draws the straight chord back to the start, so the filled bowl is a segment
    // of the circle.
    bowl.closeSubpath();
    pan.bowl = bowl;
    return pan;
}

} // namespace

LogoGeometry logoGeometry(QSizeF size)
{
    const qreal w = size.width();
    // s, the shorter side, sets every length. The horizontal centre comes from the width alone, so
    // on a wide canvas the figure stays centred across and anchored to the top, while the
    // background fills the whole size.
    const qreal s = std::min(size.width(), size.height());
    const qreal c = w / 2;
    LogoGeometry g;
    g.background = QRectF(QPointF(0, 0), size);
    g.cornerRadius = 0.22 * s;
    g.strokeWidth = 0.055 * s;
    g.pillar = QLineF(c, 0.22 * s, c, 0.80 * s);
    g.knobCentre = QPointF(c, 0.22 * s);
    g.knobRadius = 0.05 * s;
    g.beam = QLineF(c - 0.28 * s, 0.33 * s, c + 0.28 * s, 0.33 * s);
    g.base = QLineF(c - 0.15 * s, 0.80 * s, c + 0.15 * s, 0.80 * s);
    g.pans = { panAt(g.beam.p1(), s), panAt(g.beam.p2(), s) };
    return g;
}

void paintLogo(QPainter& painter, QSizeF size, LogoVariant)
{
    const LogoGeometry g = logoGeometry(size);
    // Saving and restoring keep the pen, brush and render-hint changes out of the caller's painter
    // state.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);

    QLinearGradient gradient(g.background.topLeft(), g.background.bottomRight());
    gradient.setSpread(QGradient::PadSpread);
    gradient.setColorAt(0.0, QColor::fromRgba(kLogoGradient[0]));
    gradient.setColorAt(0.5, QColor::fromRgba(kLogoGradient[1]));
    gradient.setColorAt(1.0, QColor::fromRgba(kLogoGradient[2]));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(g.background, g.cornerRadius, g.cornerRadius);

    const QPen stroke(Qt::white, g.strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const QBrush fill(Qt::white);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(stroke);
    painter.drawLine(g.pillar);

    // The knob is drawn after the pillar so it covers the pillar's rounded top end. Fills use no
    // pen, so they keep exactly the geometry the SVG fills.
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(g.knobCentre, g.knobRadius, g.knobRadius);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(stroke);
    painter.drawLine(g.beam);
    painter.drawLine(g.base);

    for (const LogoPan& pan : g.pans) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(stroke);
        painter.drawLine(pan.cord);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawPath(pan.bowl);
    }
    painter.restore();
}

QImage logoImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // The transparent fill keeps the corners outside the rounded square clear.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintLogo(painter, QSizeF(size, size));
    // Painting is finished before the image is handed back.
    painter.end();
    return image;
}

} // namespace bervasto
