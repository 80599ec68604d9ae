#pragma once

// Text typed as a keyboard types it: one key press and release per character, any script, sent
// to the window with the focus (QML's keyClick takes Latin-1 characters only).

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QString>
#include <QWindow>

namespace bervasto::test {

inline void typeIntoFocusWindow(const QString& text)
{
    QWindow* window = QGuiApplication::focusWindow();
    if (!window)
        return;
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(window, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(window, &release);
    }
}

} // namespace bervasto::test
