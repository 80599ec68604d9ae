/*
 * Provides pure geometry for the corner editor. Corners are eight fractions, stored as x,y pairs
 * in corner order, relative to the photo's screen rectangle. point and move convert between those
 * fractions and screen positions, and pick hit-tests a press against them. The variant-list pair
 * moves the same eight values to and from QML, rejecting anything malformed.
 */
#include "features/documents/presentation/quad_geometry.h"

#include <algorithm>
#include <cmath>

namespace bervasto::quad {

QRectF fit(const QSizeF& box, const QSizeF& image)
{
    if (image.width() <= 0 || image.height() <= 0)
        return {};
    // Each usable extent is at least 1, so a box smaller than its margins still yields a positive
    // scale. For a 400×300 box and a 2000×1000 photo, the usable area is 344×244 and the scale is
    // min(0.172, 0.244) = 0.172. The result is a 344×172 rectangle at (28, 64).
    const double usableWidth = std::max(box.width() - 2 * kMargin, 1.0);
    const double usableHeight = std::max(box.height() - 2 * kMargin, 1.0);
    const double scale = std::min(usableWidth / image.width(), usableHeight / image.height());
    const double width = image.width() * scale;
    const double height = image.height() * scale;
    return { kMargin + (usableWidth - width) / 2, kMargin + (usableHeight - height) / 2, width, height };
}

QPointF point(const QRectF& imageRect, const scan::Corners& corners, int i)
{
    // Corner i is stored at entries 2i (x) and 2i+1 (y). Corner 2, for example, is entries 4 and
    // 5.
    const auto x = 2 * static_cast<std::size_t>(i);
    return { imageRect.left() + corners[x] * imageRect.width(), imageRect.top() + corners[x + 1] * imageRect.height() };
}

std::optional<int> pick(const QRectF& imageRect, const scan::Corners& corners, const QPointF& pointer)
{
    int best = 0;
    double bestDistance = 0;
    for (int i = 0; i < 4; ++i) {
        const QPointF corner = point(imageRect, corners, i);
        const double distance = std::hypot(corner.x() - pointer.x(), corner.y() - pointer.y());
        // i == 0 seeds the search. The strict comparison keeps the lower index when two distances
        // are equal.
        if (i == 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    // A press exactly at the radius still grabs.
    if (bestDistance <= kGrabRadius)
        return best;
    return std::nullopt;
}

scan::Corners move(const QRectF& imageRect, const scan::Corners& corners, int i, const QPointF& pointer)
{
    if (imageRect.width() <= 0 || imageRect.height() <= 0 || i < 0 || i > 3)
        return corners;
    scan::Corners moved = corners;
    const auto x = 2 * static_cast<std::size_t>(i);
    // Positions outside the photo are clamped to its edge. With left 28 and width 344, a pointer
    // at x 400 gives 372/344 ≈ 1.08, which becomes 1.0.
    moved[x] = std::clamp((pointer.x() - imageRect.left()) / imageRect.width(), 0.0, 1.0);
    moved[x + 1] = std::clamp((pointer.y() - imageRect.top()) / imageRect.height(), 0.0, 1.0);
    return moved;
}

QVariantList toVariantList(const scan::Corners& corners)
{
    QVariantList list;
    for (const double value : corners)
        list.append(value);
    return list;
}

std::optional<scan::Corners> fromVariantList(const QVariantList& list)
{
    // Exactly eight values are required.
    if (list.size() != 8)
        return std::nullopt;
    scan::Corners corners {};
    for (int i = 0; i < 8; ++i) {
        bool ok = false;
        corners[i] = list[i].toDouble(&ok);
        // Values that do not convert, and NaN or infinity, reject the whole list.
        if (!ok || !std::isfinite(corners[i]))
            return std::nullopt;
    }
    return corners;
}

} // namespace bervasto::quad
