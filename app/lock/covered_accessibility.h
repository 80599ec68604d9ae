#pragma once

class QQuickItem;
class QQuickWindow;

namespace bervasto {

// What assistive technology reads of a window while its lock cover is up: the window's
// accessibility tree then holds only what is on the cover. Hiding and disabling what lies beneath
// is not enough, as Qt Quick lists every item of a window whatever its visibility.
//
// Names the item that covers the window (null: none).
void setWindowCover(QQuickWindow* window, QQuickItem* cover);

} // namespace bervasto
