/*
 * Backs the clients screens' QML elements with providers. The list model maps each visible client
 * to named row roles keyed by id, and the search handle forwards typed text to the shared search.
 * The case-count handle exposes per-client counts kept up to date from all cases. Those counts
 * come from one keeper held for the run, which is fed the whole case list on each change.
 * setUpClientsFeature registers the module's three screens.
 */
#include "features/clients/presentation/clients_qml.h"

#include "core/di/qml/qml_adaptors.h"
#include "core/navigation/screen_registry.h"
#include "core/ui/keep_qml_module.h"
#include "core/util/formats.h"
#include "features/cases/application/cases_providers.h"
#include "features/cases/domain/legal_case.h"
#include "features/clients/application/clients_providers.h"
#include "features/clients/application/clients_search.h"
#include "features/clients/presentation/client_list.h"

#include <QColor>
#include <QQmlEngine>

BERVASTO_KEEP_QML_MODULE(Bervasto_Clients);

namespace bervasto {

namespace {

QString colorName(quint32 argb)
{
    // Gives the name in the "#AARRGGBB" form, with alpha first.
    return QColor::fromRgba(argb).name(QColor::HexArgb);
}

// Kept for the run: the counts follow the cases from one list to the next.
const di::Provider<std::shared_ptr<CaseCountsKeeper>> caseCountsKeeperProvider { "caseCountsKeeperProvider",
    [](di::Ref) { return std::make_shared<CaseCountsKeeper>(); } };

const di::Provider<di::KeyedLookup> caseCountsProvider { "caseCountsProvider",
    [](di::Ref ref) {
        // Watching both the keeper and the cases reruns this on each new case list; while the list
        // has no value, an empty list is counted. The keeper returns the very same index when no
        // count changed.
        return di::KeyedLookup { ref.watch(caseCountsKeeperProvider)->update(ref.watch(allCasesProvider).valueOr({})) };
    } };

} // namespace

std::unique_ptr<di::ListSource> ClientsListModel::makeSource(di::ProviderContainer& container)
{
    // The last argument keys rows by client id. An absent phone shows as an empty string in both
    // phone roles, and phoneText carries Arabic digits.
    return di::makeListSource(container, visibleClientsProvider,
        { { "clientId", &Client::id }, { "name", &Client::name },
            { "initial", [](const Client& c) { return initialOf(c.name); } },
            { "avatarColor", [](const Client& c) { return colorName(avatarColor(c.name)); } },
            { "typeLabel", [](const Client& c) { return bervasto::label(c.type); } },
            { "phone", [](const Client& c) { return c.phone.value_or(QString()); } },
            { "phoneText", [](const Client& c) { return toArabicDigits(c.phone.value_or(QString())); } } },
        &Client::id);
}

void ClientsSearchHandle::set(const QString& text)
{
    // The text is handed to ClientsSearch::set on the shared search provider rather than kept
    // here; text() reads it back through the handle's value.
    notify(clientsSearchProvider, &ClientsSearch::set, text);
}

std::shared_ptr<di::HandleSource> ClientsSearchHandle::makeSource(di::ProviderContainer& container)
{
    return di::makeHandleSource(container, clientsSearchProvider);
}

QString CaseCountIndex::labelOf(const QString& clientId) const
{
    // A client with no live cases has no entry, since the keeper drops counts that reach 0;
    // toInt() then gives 0 and the label for no cases.
    return casesLabel(counts.valueAt(clientId).toInt());
}

std::shared_ptr<di::HandleSource> CaseCountsHandle::makeSource(di::ProviderContainer& container)
{
    return di::makeHandleSource(container, caseCountsProvider);
}

void setUpClientsFeature(QQmlEngine& engine)
{
    // Registers the list, edit and detail screens under the module's URI.
    registerModuleScreens(engine, QStringLiteral("Bervasto.Clients"),
        { QStringLiteral("ClientsListScreen"), QStringLiteral("ClientEditScreen"),
            QStringLiteral("ClientDetailScreen") });
}

} // namespace bervasto

#include "moc_clients_qml.cpp"
