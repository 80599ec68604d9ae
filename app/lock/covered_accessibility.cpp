#include "app/lock/covered_accessibility.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

namespace bervasto {
namespace {

QHash<const QQuickWindow*, QPointer<QQuickItem>>& covers()
{
    static QHash<const QQuickWindow*, QPointer<QQuickItem>> map;
    return map;
}

QQuickItem* shownCover(const QQuickWindow* window)
{
    QQuickItem* cover = covers().value(window);
    return cover && cover->isVisible() ? cover : nullptr;
}

// The nearest descendants that assistive technology sees, as Qt Quick lists them: an item
// without accessible properties is passed through to its children.
void collectAccessible(QQuickItem* item, QList<QQuickItem*>& into)
{
    for (QQuickItem* child : item->childItems()) {
        if (QAccessible::queryAccessibleInterface(child))
            into.append(child);
        else
            collectAccessible(child, into);
    }
}

// The toolkit's reading of a Qt Quick window, except that while the cover shows, the window's
// children are the cover's.
class CoveredWindow final : public QAccessibleObject {
public:
    explicit CoveredWindow(QQuickWindow* window)
        : QAccessibleObject(window)
    {
    }

    QWindow* window() const override { return quickWindow(); }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(qApp); }
    QAccessible::Role role() const override { return QAccessible::Window; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (quickWindow() == QGuiApplication::focusWindow())
            state.active = true;
        if (!quickWindow()->isVisible())
            state.invisible = true;
        return state;
    }

    QRect rect() const override { return quickWindow()->geometry(); }

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? quickWindow()->title() : QString();
    }

    int childCount() const override { return int(rootItems().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QList<QQuickItem*> items = rootItems();
        return index >= 0 && index < items.size() ? QAccessible::queryAccessibleInterface(items.at(index)) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child ? int(rootItems().indexOf(qobject_cast<QQuickItem*>(child->object()))) : -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (int i = childCount() - 1; i >= 0; --i) {
            QAccessibleInterface* item = child(i);
            if (!item || item->state().invisible)
                continue;
            if (QAccessibleInterface* inner = item->childAt(x, y))
                return inner;
            if (item->rect().contains(x, y))
                return item;
        }
        return nullptr;
    }

    QAccessibleInterface* focusChild() const override
    {
        QObject* focus = quickWindow()->focusObject();
        if (!focus)
            return nullptr;
        QQuickWindow* w = quickWindow();
        if (QQuickItem* cover = shownCover(w); cover && !isInside(qobject_cast<QQuickItem*>(focus), cover))
            return nullptr;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(focus);
        if (!iface || iface == this || !iface->focusChild())
            return iface;
        return iface->focusChild();
    }

private:
    QQuickWindow* quickWindow() const { return static_cast<QQuickWindow*>(object()); }

    static bool isInside(const QQuickItem* item, const QQuickItem* ancestor)
    {
        for (; item; item = item->parentItem())
            if (item == ancestor)
                return true;
        return false;
    }

    QList<QQuickItem*> rootItems() const
    {
        QList<QQuickItem*> items;
        QQuickItem* from = shownCover(quickWindow());
        if (from && QAccessible::queryAccessibleInterface(from))
            items.append(from);
        else if (from || (from = quickWindow()->contentItem()))
            collectAccessible(from, items);
        return items;
    }
};

QAccessibleInterface* coveredWindowFactory(const QString& className, QObject* object)
{
    // Answered at the first ask, for the most derived class, ahead of the toolkit's answer.
    auto* window = qobject_cast<QQuickWindow*>(object);
    if (!window || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    return new CoveredWindow(window);
}

bool isInsideItem(const QQuickItem* item, const QQuickItem* ancestor)
{
    for (; item; item = item->parentItem())
        if (item == ancestor)
            return true;
    return false;
}

// Ends every reading assistive technology holds of what lies beneath the cover: a screen reader
// keeps the objects it took before (by their ids), and those would still give their texts. Asked
// again once the cover has gone, the toolkit makes new ones.
void forgetBeneath(QQuickItem* item, const QQuickItem* cover)
{
    if (item == cover)
        return;
    for (QQuickItem* child : item->childItems())
        forgetBeneath(child, cover);
    if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(item))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

// While a cover shows, what changes beneath it (a list refreshed by sync, a text updated) is not
// announced: the announcement would name it to the screen reader. The handler is in place only
// while some cover shows.
QAccessible::UpdateHandler previousHandler = nullptr;
bool handlerInstalled = false;
void coveredUpdateHandler(QAccessibleEvent* event);

void updateHandlerState()
{
    bool shown = false;
    for (auto it = covers().cbegin(); it != covers().cend() && !shown; ++it)
        shown = it.value() && it.value()->isVisible();
    if (shown && !handlerInstalled) {
        previousHandler = QAccessible::installUpdateHandler(coveredUpdateHandler);
        handlerInstalled = true;
    } else if (!shown && handlerInstalled) {
        QAccessible::installUpdateHandler(previousHandler);
        previousHandler = nullptr;
        handlerInstalled = false;
    }
}

bool hiddenByCover(const QAccessibleEvent* event)
{
    const auto* item = qobject_cast<const QQuickItem*>(event->object());
    if (!item || !item->window())
        return false;
    const QQuickItem* cover = shownCover(item->window());
    return cover && !isInsideItem(item, cover);
}

void coveredUpdateHandler(QAccessibleEvent* event)
{
    if (hiddenByCover(event))
        return;
    if (previousHandler) {
        previousHandler(event);
        return;
    }
    // A table has taken its change already, before any handler: delivered again, it would take it
    // twice. The program's tables are in its other windows, which the lock closes.
    if (event->type() == QAccessible::TableModelChanged)
        return;
    // The toolkit's own delivery runs only while no handler is installed.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(coveredUpdateHandler);
}

void announceReorder(QQuickWindow* window)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(window, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
}

} // namespace

void setWindowCover(QQuickWindow* window, QQuickItem* cover)
{
    static const bool installed = [] {
        QAccessible::installFactory(coveredWindowFactory);
        return true;
    }();
    Q_UNUSED(installed);
    if (!window)
        return;
    // A reading the toolkit made before (the window was shown first) gives way to ours.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(window);
        made && !dynamic_cast<CoveredWindow*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    auto known = covers().find(window);
    if (known == covers().end()) {
        QObject::connect(window, &QObject::destroyed, [window] {
            covers().remove(window);
            updateHandlerState();
        });
        known = covers().insert(window, nullptr);
    }
    QPointer<QQuickItem>& slot = known.value();
    if (slot == cover)
        return;
    if (slot)
        QObject::disconnect(slot, &QQuickItem::visibleChanged, window, nullptr);
    slot = cover;
    if (cover) {
        QObject::connect(cover, &QQuickItem::visibleChanged, window, [window, cover] {
            if (cover->isVisible())
                forgetBeneath(window->contentItem(), cover);
            updateHandlerState();
            announceReorder(window);
        });
        if (cover->isVisible())
            forgetBeneath(window->contentItem(), cover);
    }
    updateHandlerState();
    announceReorder(window);
}

} // namespace bervasto
