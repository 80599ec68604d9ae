#include "core/ui/leave_requests_qml.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QQuickWindow>

namespace bervasto {

LeaveRequests::LeaveRequests(QObject* parent)
    : QObject(parent)
{
}

LeaveRequests::~LeaveRequests()
{
    listen(false);
}

void LeaveRequests::setItem(QQuickItem* item)
{
    if (item_ == item)
        return;
    item_ = item;
    pressedOutside_ = false;
    listen(active_ && item_);
    emit itemChanged();
}

void LeaveRequests::setActive(bool active)
{
    if (active_ == active)
        return;
    active_ = active;
    pressedOutside_ = false;
    listen(active_ && item_);
    emit activeChanged();
}

// On the application, not the window: the popups' overlay filters the window's events itself and
// keeps the presses it blocks from any filter installed after it.
void LeaveRequests::listen(bool on)
{
    if (on == listening_ || !QCoreApplication::instance())
        return;
    listening_ = on;
    if (on)
        QCoreApplication::instance()->installEventFilter(this);
    else
        QCoreApplication::instance()->removeEventFilter(this);
}

// Nothing modal above the popup: a modal popup's dimmer stands above it in the overlay. Menus and
// tool tips above it are popups without one; a click outside closes them as usual.
bool LeaveRequests::isTopmost() const
{
    QQuickItem* overlay = item_ ? item_->parentItem() : nullptr;
    if (!overlay)
        return false;
    const QList<QQuickItem*> children = overlay->childItems();
    const qsizetype own = children.indexOf(item_.data());
    for (qsizetype i = 0; i < children.size(); ++i) {
        QQuickItem* child = children[i];
        if (i == own || !child->isVisible() || child->inherits("QQuickPopupItem"))
            continue;
        if (child->z() > item_->z() || (child->z() == item_->z() && i > own))
            return false;
    }
    return true;
}

bool LeaveRequests::holdsFocus() const
{
    const QQuickWindow* window = item_ ? item_->window() : nullptr;
    const QQuickItem* focus = window ? window->activeFocusItem() : nullptr;
    return focus && (focus == item_ || item_->isAncestorOf(focus));
}

bool LeaveRequests::isOutside(const QPointF& scenePos) const
{
    return !item_->contains(item_->mapFromScene(scenePos));
}

void LeaveRequests::request()
{
    // After the event that asked: the owner may open a question over the window.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (active_)
                emit requested();
        },
        Qt::QueuedConnection);
}

bool LeaveRequests::eventFilter(QObject* watched, QEvent* event)
{
    if (!active_ || !item_ || !item_->isVisible() || watched != item_->window())
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool leaves = key->matches(QKeySequence::Cancel) || key->key() == Qt::Key_Back;
        if (!leaves || !isTopmost() || !holdsFocus())
            return false;
        if (!key->isAutoRepeat())
            request();
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        pressedOutside_ = mouse->button() == Qt::LeftButton && isTopmost() && isOutside(mouse->scenePosition());
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !pressedOutside_)
            return false;
        pressedOutside_ = false;
        if (isTopmost() && isOutside(mouse->scenePosition()))
            request();
        return false;
    }
    default: return false;
    }
}

} // namespace bervasto
