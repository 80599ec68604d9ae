#include "core/ui/password_accessibility.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <typeinfo>

namespace bervasto {
namespace {

constexpr QChar kBullet = u'\u2022';

// The kit's text fields, whose input names its label: asked for while the field is still being
// made, before its echo mode is set, so the reading follows the mode as it is when read.
bool isKitField(const QObject* object)
{
    return object->inherits("QQuickTextInput") && object->property("accessibleLabel").isValid();
}

bool hidesText(const QObject* object)
{
    // TextInput.Password and TextInput.PasswordEchoOnEdit.
    const int echo = object->property("echoMode").toInt();
    return echo == 2 || echo == 3;
}

class KitTextField final : public QAccessibleObject, public QAccessibleTextInterface {
public:
    explicit KitTextField(QQuickItem* item)
        : QAccessibleObject(item)
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface*>(this) : nullptr;
    }

    QWindow* window() const override { return item() ? item()->window() : nullptr; }

    QAccessibleInterface* parent() const override
    {
        if (!item())
            return nullptr;
        for (QQuickItem* above = item()->parentItem(); above; above = above->parentItem())
            if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(above))
                return iface;
        return item()->window() ? QAccessible::queryAccessibleInterface(item()->window()) : nullptr;
    }

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QAccessible::Role role() const override { return QAccessible::EditableText; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!item()) {
            state.invalid = true;
            return state;
        }
        state.passwordEdit = hidesText(item());
        state.editable = true;
        state.focusable = true;
        state.focused = item()->hasActiveFocus();
        state.disabled = !item()->isEnabled();
        state.invisible = !item()->isVisible() || item()->opacity() == 0;
        state.readOnly = item()->property("readOnly").toBool();
        return state;
    }

    QRect rect() const override
    {
        if (!item() || !item()->window())
            return {};
        const QPointF scene = item()->mapToScene(QPointF(0, 0));
        return { item()->window()->mapToGlobal(scene.toPoint()), QSize(int(item()->width()), int(item()->height())) };
    }

    QString text(QAccessible::Text kind) const override
    {
        if (!item())
            return {};
        switch (kind) {
        case QAccessible::Name: return item()->property("accessibleLabel").toString();
        case QAccessible::Description: return item()->property("accessibleHint").toString();
        case QAccessible::Value: return shown();
        default: return {};
        }
    }

    // The text interface: the text, or in a password mode as many bullets as it has characters;
    // the caret and the selection.
    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        if (item() && index == 0 && selectionCount() == 1) {
            *start = item()->property("selectionStart").toInt();
            *end = item()->property("selectionEnd").toInt();
        }
    }
    int selectionCount() const override
    {
        return item() && item()->property("selectionStart").toInt() != item()->property("selectionEnd").toInt() ? 1 : 0;
    }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    int cursorPosition() const override { return item() ? item()->property("cursorPosition").toInt() : 0; }
    void setCursorPosition(int position) override
    {
        if (item())
            item()->setProperty("cursorPosition", position);
    }
    QString text(int start, int end) const override
    {
        const QString all = shown();
        start = std::clamp(start, 0, int(all.size()));
        end = std::clamp(end < 0 ? int(all.size()) : end, start, int(all.size()));
        return all.mid(start, end - start);
    }
    int characterCount() const override { return item() ? item()->property("length").toInt() : 0; }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override { }
    QString attributes(int offset, int* start, int* end) const override
    {
        *start = *end = offset;
        return {};
    }

private:
    QQuickItem* item() const { return static_cast<QQuickItem*>(object()); }
    QString shown() const
    {
        if (!item())
            return {};
        return hidesText(item()) ? QString(item()->property("length").toInt(), kBullet)
                                 : item()->property("text").toString();
    }
};

// The toolkit's reading of a kit control whose role or checked state the kit sets itself: Qt
// Quick's controls answer with their own role and state whatever QML sets. Everything else is
// the toolkit's reading, asked of it.
class KitControl final : public QAccessibleInterface {
public:
    KitControl(QObject* object, QAccessibleInterface* toolkit)
        : object_(object)
        , toolkit_(toolkit)
    {
    }
    ~KitControl() override
    {
        if (QAccessibleInterface* inner = toolkit_.get())
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(inner));
    }
    KitControl(const KitControl&) = delete;
    KitControl& operator=(const KitControl&) = delete;

    bool isValid() const override { return object_ && toolkit_.get() && toolkit_.get()->isValid(); }
    QObject* object() const override { return object_; }
    QWindow* window() const override { return inner() ? inner()->window() : nullptr; }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        return inner() ? inner()->relations(match) : QList<QPair<QAccessibleInterface*, QAccessible::Relation>>();
    }
    QAccessibleInterface* focusChild() const override { return inner() ? inner()->focusChild() : nullptr; }
    QAccessibleInterface* childAt(int x, int y) const override { return inner() ? inner()->childAt(x, y) : nullptr; }
    QAccessibleInterface* parent() const override { return inner() ? inner()->parent() : nullptr; }
    QAccessibleInterface* child(int index) const override { return inner() ? inner()->child(index) : nullptr; }
    int childCount() const override { return inner() ? inner()->childCount() : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return inner() ? inner()->indexOfChild(child) : -1;
    }
    QString text(QAccessible::Text kind) const override { return inner() ? inner()->text(kind) : QString(); }
    void setText(QAccessible::Text kind, const QString& text) override
    {
        if (inner())
            inner()->setText(kind, text);
    }
    QRect rect() const override { return inner() ? inner()->rect() : QRect(); }
    QAccessible::Role role() const override
    {
        if (!object_ || !inner())
            return QAccessible::NoRole;
        const QVariant role = object_->property("accessibleRole");
        return role.isValid() ? QAccessible::Role(role.toInt()) : inner()->role();
    }
    QAccessible::State state() const override
    {
        if (!object_ || !inner()) {
            QAccessible::State gone;
            gone.invalid = true;
            return gone;
        }
        QAccessible::State state = inner()->state();
        if (object_->property("accessibleCheckable").toBool()) {
            state.checkable = true;
            state.checked = object_->property("accessibleChecked").toBool();
        }
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return inner() ? inner()->interface_cast(type) : nullptr;
    }

private:
    QAccessibleInterface* inner() const { return toolkit_.get(); }

    // The toolkit's interface, by its id: the cache may end it with its object.
    struct Held {
        QAccessible::Id id = 0;
        QAccessibleInterface* get() const { return id ? QAccessible::accessibleInterface(id) : nullptr; }
    };
    struct Toolkit : Held {
        explicit Toolkit(QAccessibleInterface* iface) { id = iface ? QAccessible::uniqueId(iface) : 0; }
    };

    QPointer<QObject> object_;
    Toolkit toolkit_;
};

bool asking = false;

// Qt Quick 6.4 reports an item's visibility from inside its destructor, as the item leaves its
// parent and its children leave it, when only its QQuickItem part is left. With a screen reader
// listening, the AT-SPI bridge then asks the half-destroyed item for its role, and that reading
// overwrites the item's first fields, so the destructor goes on through a null pointer; and the
// children, still whole, are announced as coming to show (an empty note as the lock screen goes).
// Every item of a screen is a QML type, more derived than QQuickItem; Qt's own plain items (a
// Flickable's content) come from no QML context.
bool destroyedPartWay(const QObject* object)
{
    return qobject_cast<const QQuickItem*>(object) && typeid(*object) == typeid(QQuickItem)
        && QQmlEngine::contextForObject(object);
}

bool inDestroyedTree(const QObject* object)
{
    for (; object; object = object->parent())
        if (destroyedPartWay(object))
            return true;
    return false;
}

void dropDestroyedItems(QAccessibleEvent* event)
{
    if (inDestroyedTree(event->object()))
        return;
    // Qt has applied a table's change before any handler and the AT-SPI bridge ignores it:
    // delivered again, it would be applied twice.
    if (event->type() == QAccessible::TableModelChanged)
        return;
    // The toolkit delivers itself only while no handler is installed; whichever handler called
    // this one (the lock's) is put back afterwards.
    QAccessible::UpdateHandler current = QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(current);
}

QAccessibleInterface* kitControlFactory(const QString& className, QObject* object)
{
    // For the most derived class, ahead of Qt Quick, which is then asked for its own reading.
    if (asking || !qobject_cast<QQuickItem*>(object) || destroyedPartWay(object)
        || className != QLatin1String(object->metaObject()->className())
        || (!object->property("accessibleRole").isValid() && !object->property("accessibleCheckable").isValid()))
        return nullptr;
    asking = true;
    QAccessibleInterface* toolkit = QAccessible::queryAccessibleInterface(object);
    asking = false;
    return toolkit ? new KitControl(object, toolkit) : nullptr;
}

QAccessibleInterface* passwordFieldFactory(const QString& className, QObject* object)
{
    // Answered for the most derived class, ahead of Qt Quick's reading of the item.
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item || destroyedPartWay(object) || className != QLatin1String(object->metaObject()->className())
        || !isKitField(object))
        return nullptr;
    return new KitTextField(item);
}

} // namespace

void installPasswordFieldAccessibility()
{
    QAccessible::installFactory(passwordFieldFactory);
    QAccessible::installFactory(kitControlFactory);
#if defined(Q_OS_LINUX)
    static const bool filtering = [] {
        QAccessible::installUpdateHandler(dropDestroyedItems);
        return true;
    }();
    Q_UNUSED(filtering);
#endif
}

AccessibilityState::AccessibilityState(QObject* parent)
    : QObject(parent)
    , active_(QAccessible::isActive())
{
    QAccessible::installActivationObserver(this);
}

AccessibilityState::~AccessibilityState()
{
    QAccessible::removeActivationObserver(this);
}

void AccessibilityState::accessibilityActiveChanged(bool active)
{
    // Queued: after every control has answered the same change.
    QMetaObject::invokeMethod(
        this,
        [this, active]() {
            if (active_ == active)
                return;
            active_ = active;
            emit activeChanged();
        },
        Qt::QueuedConnection);
}

} // namespace bervasto
