#pragma once

#include <QAccessible>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace bervasto {

// What assistive technology reads of a password field (a text field in a password echo mode):
// its label and description, as the field's `accessibleLabel` and `accessibleHint` properties
// give them, and its text only as bullets. Qt Quick's own reading of a password field names
// nothing (its name is dropped whatever is set) and hands out the typed text itself.
// Installed once; fields made afterwards are read this way.
void installPasswordFieldAccessibility();

// Whether assistive technology reads the program, for QML as `AccessibilityState.active`. Qt
// Quick's controls give themselves their own accessible role and state when it starts reading,
// over what a screen set; bindings that also read `active` set theirs again afterwards (the
// change arrives after the controls have had theirs).
class AccessibilityState : public QObject, public QAccessible::ActivationObserver {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)

public:
    explicit AccessibilityState(QObject* parent = nullptr);
    ~AccessibilityState() override;
    bool active() const { return active_; }
    void accessibilityActiveChanged(bool active) override;

signals:
    void activeChanged();

private:
    bool active_ = false;
};

} // namespace bervasto
