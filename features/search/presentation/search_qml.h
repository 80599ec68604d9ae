#pragma once

// The QML elements of Bervasto.Search.

#include "core/di/qml/qml_elements.h"

#include <QtQml/qqmlregistration.h>

class QQmlEngine;

namespace bervasto {

// The results for `query` (trimmed; nothing typed shows none), matched in C++ off the UI thread
// over the live lists as the query changes: rows kind ("header", "cases", "clients",
// "processServers", "tasks"), recordId, title, subtitle. `matchedQuery` is the trimmed query the
// rows shown were found for: it follows `query` once that query's rows are in.
class GlobalSearchResults : public bervasto::di::QmlFilteredListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString matchedQuery READ matchedQuery NOTIFY matchedQueryChanged)

public:
    QString matchedQuery() const { return matchedQuery_; }

signals:
    void matchedQueryChanged();

protected:
    // The view picks each row's delegate by its kind, and does not pick again when a row changes.
    bool changesRowsInPlace() const override { return false; }
    bool blankMatchesNothing() const override { return true; }
    std::unique_ptr<di::ListSource> makeSource(di::ProviderContainer& container) override;

private:
    void setMatchedQuery(const QString& query);

    QString matchedQuery_;
};

// Makes Bervasto.Search known to the engine and registers its screen.
void setUpSearchFeature(QQmlEngine& engine);

} // namespace bervasto
