#pragma once

// Where the corner editor places the photo and its four corners, and what a drag does to them.

#include "features/documents/scan/scan_image.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QVariantList>

#include <optional>

namespace bervasto::quad {

inline constexpr double kMargin = 28; // on every side of the box
inline constexpr double kGrabRadius = 56;

// The photo's rectangle in a box: scaled to fit the box less the margins, centred there.
QRectF fit(const QSizeF& box, const QSizeF& image);

// Corner i (0 top-left .. 3 bottom-left) on screen.
QPointF point(const QRectF& imageRect, const scan::Corners& corners, int i);

// The corner a press grabs: the nearest, the lower index on a tie, none beyond the grab radius.
std::optional<int> pick(const QRectF& imageRect, const scan::Corners& corners, const QPointF& pointer);

// The corners with corner i at the pointer, as fractions of the photo clamped to 0..1; unchanged
// for a rectangle without width or height.
scan::Corners move(const QRectF& imageRect, const scan::Corners& corners, int i, const QPointF& pointer);

// The corner form to and from QML; nothing for a list that is not eight finite numbers.
QVariantList toVariantList(const scan::Corners& corners);
std::optional<scan::Corners> fromVariantList(const QVariantList& list);

} // namespace bervasto::quad
