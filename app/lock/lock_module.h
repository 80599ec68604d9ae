#pragma once

#include <QObject>

class QQmlEngine;
class QWindow;

namespace bervasto {

namespace di {
class ProviderContainer;
}

// Makes Bervasto.Lock importable in an engine and gives its view models the provider container.
// The container must outlive every object the engine makes. Call after setUpUiModule(engine).
void setUpLockModule(QQmlEngine& engine, di::ProviderContainer& container);

namespace lockui {

// The container given to setUpLockModule for the engine that made `object`; null when there is
// none.
di::ProviderContainer* containerOf(const QObject* object);

// A window the user can see: shown and not minimised.
bool isForeground(const QWindow* window);

} // namespace lockui
} // namespace bervasto
