#pragma once

// Waiting for a Qt Quick screen in the benchmarks, and finding its parts by name.

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QQuickItem>
#include <QString>

#include <chrono>
#include <functional>
#include <stdexcept>

namespace bervasto::bench {

// Spins the event loop until `done`; a screen that never gets there ends the run.
inline void spinUntil(const std::function<bool()>& done, int seconds = 300)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit)
            throw std::runtime_error("timed out waiting for a screen");
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// The first object named `name` among the object's children, items or not (a sheet's content
// hangs under its popup item).
inline QObject* findNamed(QObject* root, const QString& name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QObject* child : root->children())
        if (QObject* found = findNamed(child, name))
            return found;
    if (auto* item = qobject_cast<QQuickItem*>(root))
        for (QQuickItem* child : item->childItems())
            if (QObject* found = findNamed(child, name))
                return found;
    return nullptr;
}

} // namespace bervasto::bench
