#pragma once

#include <QMargins>
#include <QRect>

#include <algorithm>

namespace bervasto::engine {

// Where a window's client area goes: as `wanted` when it fits with its frame inside `area` (the
// screen's available area), otherwise moved and, if larger, shrunk until the frame lies inside,
// so that the title bar and the window's edges stay on the screen. All in logical pixels.
inline QRect fitWindow(const QRect& wanted, const QMargins& frame, const QRect& area)
{
    const QRect inner = area.marginsRemoved(frame);
    const QSize size = wanted.size().boundedTo(inner.size()).expandedTo(QSize(1, 1));
    const int x
        = std::clamp(wanted.x(), inner.left(), std::max(inner.left(), inner.left() + inner.width() - size.width()));
    const int y
        = std::clamp(wanted.y(), inner.top(), std::max(inner.top(), inner.top() + inner.height() - size.height()));
    return { QPoint(x, y), size };
}

} // namespace bervasto::engine
