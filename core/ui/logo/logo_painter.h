#pragma once

#include <QImage>
#include <QLineF>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <array>

class QPainter;

namespace bervasto {

// The three logo designs; the program draws every logo as scalesBold.
enum class LogoVariant { monogram, balance, scalesBold };

// One pan of the scales: its cord and the bowl under the cord's end.
struct LogoPan {
    QLineF cord;
    QPointF chordStart; // where the bowl's arc starts
    QPointF chordEnd; // where it ends, the path closes back along the chord
    qreal arcRadius = 0;
    QPainterPath bowl;
};

// Everything the logo draws, in canvas coordinates (top-left origin, y downwards).
struct LogoGeometry {
    QRectF background;
    qreal cornerRadius = 0;
    qreal strokeWidth = 0;
    QLineF pillar;
    QPointF knobCentre;
    qreal knobRadius = 0;
    QLineF beam;
    QLineF base;
    std::array<LogoPan, 2> pans; // left end of the beam, then right end
};

LogoGeometry logoGeometry(QSizeF size);

// The gradient's colours, top-left to bottom-right, at evenly spaced stops.
inline constexpr std::array<unsigned, 3> kLogoGradient = { 0xFF3B7BD0u, 0xFF1B4D8Fu, 0xFF0E2F58u };

// Paints the logo over a canvas of the given size. The picture depends only on the size and the
// variant, so it never needs a repaint of its own.
void paintLogo(QPainter& painter, QSizeF size, LogoVariant variant = LogoVariant::scalesBold);

// The logo as a square image of `size` pixels on a transparent ground: the window's and the
// desktop's icon.
QImage logoImage(int size);

} // namespace bervasto
