#include "features/search/presentation/search_qml.h"

#include "core/di/qml/qml_adaptors.h"
#include "core/navigation/screen_registry.h"
#include "core/ui/keep_qml_module.h"
#include "features/search/application/global_search.h"

#include <QQmlEngine>

BERVASTO_KEEP_QML_MODULE(Bervasto_Search);

namespace bervasto {

std::unique_ptr<di::ListSource> GlobalSearchResults::makeSource(di::ProviderContainer& container)
{
    return di::makeListSource(container, searchCorpusProvider,
        { { "kind", [](const SearchRow& r) { return r.header ? QStringLiteral("header") : groupName(r.group); } },
            { "recordId", &SearchRow::id }, { "title", &SearchRow::title }, { "subtitle", &SearchRow::subtitle } },
        &SearchRow::key, &searchRowMatches);
}

void setUpSearchFeature(QQmlEngine& engine)
{
    registerModuleScreens(engine, QStringLiteral("Bervasto.Search"), { QStringLiteral("GlobalSearchScreen") });
}

} // namespace bervasto

#include "moc_search_qml.cpp"
