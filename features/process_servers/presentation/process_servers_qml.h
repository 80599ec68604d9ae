#pragma once

// The QML elements of Bervasto.ProcessServers over the entries' providers. Each finds the
// provider container through the engine's scope when the screen makes it.

#include "core/di/qml/qml_elements.h"

#include <QtQml/qqmlregistration.h>

class QQmlEngine;

namespace bervasto {

// The live entries by name: rows serverId, name, initial (the first whole character), subtitle
// ("" for none), dateText (the medium delivery date, "" without one).
class ProcessServersListModel : public bervasto::di::QmlListModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(ProcessServersList)

protected:
    std::unique_ptr<di::ListSource> makeSource(di::ProviderContainer& container) override;
};

// Makes Bervasto.ProcessServers known to the engine and registers its screen.
void setUpProcessServersFeature(QQmlEngine& engine);

} // namespace bervasto
