/*
 * Backs the QML search results model: makeSource builds a SearchMatcher over the container and
 * wraps it as the model's source, and the matcher's onMatched callback keeps matchedQuery in step
 * with the rows actually shown. setUpSearchFeature registers the module's one screen.
 */
#include "features/search/presentation/search_qml.h"

#include "core/di/qml/qml_adaptors.h"
#include "core/navigation/screen_registry.h"
#include "core/ui/keep_qml_module.h"
#include "features/search/application/global_search.h"
#include "features/search/application/search_matcher.h"
#include "features/search/presentation/search_results_source.h"

#include <QPointer>
#include <QQmlEngine>

BERVASTO_KEEP_QML_MODULE(Bervasto_Search);

namespace bervasto {

std::unique_ptr<di::ListSource> GlobalSearchResults::makeSource(di::ProviderContainer& container)
{
    auto matcher = SearchMatcher::make(container);
    // A new source has shown no rows for any text yet, so the matched text starts empty.
    setMatchedQuery({});
    // Called on this thread only, and only while the model holds the source.
    matcher->setOnMatched([self = QPointer(this)](const QString& query) {
        if (self)
            self->setMatchedQuery(query);
    });
    return makeSearchResultsSource(std::move(matcher));
}

void GlobalSearchResults::setMatchedQuery(const QString& query)
{
    if (query == matchedQuery_)
        return;
    matchedQuery_ = query;
    emit matchedQueryChanged();
}

void setUpSearchFeature(QQmlEngine& engine)
{
    registerModuleScreens(engine, QStringLiteral("Bervasto.Search"), { QStringLiteral("GlobalSearchScreen") });
}

} // namespace bervasto

#include "moc_search_qml.cpp"
