#pragma once

// The QML elements of Bervasto.Search.

#include "core/di/qml/qml_elements.h"

#include <QtQml/qqmlregistration.h>

class QQmlEngine;

namespace bervasto {

// The results for `query` (trimmed; nothing typed shows none), matched in C++ over the live
// lists as the query changes: rows kind ("header", "cases", "clients", "processServers",
// "tasks"), recordId, title, subtitle.
class GlobalSearchResults : public bervasto::di::QmlFilteredListModel {
    Q_OBJECT
    QML_ELEMENT

protected:
    // The view picks each row's delegate by its kind, and does not pick again when a row changes.
    bool changesRowsInPlace() const override { return false; }
    bool blankMatchesNothing() const override { return true; }
    std::unique_ptr<di::ListSource> makeSource(di::ProviderContainer& container) override;
};

// Makes Bervasto.Search known to the engine and registers its screen.
void setUpSearchFeature(QQmlEngine& engine);

} // namespace bervasto
