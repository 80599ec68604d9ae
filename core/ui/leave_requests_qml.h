#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace bervasto {

// The ways a popup would close by itself, reported instead while `active`, so that its owner can
// ask first: Escape or the back key with the focus inside `item` (the popup's own item), and a
// click outside it on the window while no modal popup stands above it. Seen before the window's
// popups get them: the keys go no further, the click stays blocked by the modal popup. A click
// reports on its release, so a question opened then does not take the same press as outside.
class LeaveRequests : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* item READ item WRITE setItem NOTIFY itemChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)

public:
    explicit LeaveRequests(QObject* parent = nullptr);
    ~LeaveRequests() override;

    QQuickItem* item() const { return item_; }
    void setItem(QQuickItem* item);
    bool active() const { return active_; }
    void setActive(bool active);

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void itemChanged();
    void activeChanged();
    // Escape, the back key or a click outside; the popup is still open.
    void requested();

private:
    void listen(bool on);
    bool isTopmost() const;
    bool holdsFocus() const;
    bool isOutside(const QPointF& scenePos) const;
    void request();

    QPointer<QQuickItem> item_;
    bool active_ = false;
    bool listening_ = false;
    bool pressedOutside_ = false;
};

} // namespace bervasto
