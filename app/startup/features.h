#pragma once

class QQmlEngine;

namespace bervasto {

namespace di {
class ProviderContainer;
}

// Makes every feature's QML module known to the engine, registers their screens with the screen
// registry, and gives their QML elements the container.
void setUpFeatures(QQmlEngine& engine, di::ProviderContainer& container);

} // namespace bervasto
