/*
 * Binds the cases feature's QML elements to providers. The cases list maps each row of
 * visibleCasesProvider to named roles. The search and filter handles pass QML calls on as
 * operations of their notifiers. The client names and the picker rows come from two local
 * providers, and each hands its list to a keeper object from a provider that watches nothing, so
 * the same keeper sees every new list and remakes only what changed. The picker fails when the
 * cases fail, but it falls back to no clients when only the clients fail.
 */
#include "features/cases/presentation/cases_qml.h"

#include "core/di/qml/qml_adaptors.h"
#include "core/navigation/screen_registry.h"
#include "core/ui/keep_qml_module.h"
#include "features/cases/application/cases_providers.h"
#include "features/cases/presentation/case_list.h"
#include "features/clients/application/clients_providers.h"
#include "features/clients/domain/client.h"
#include "features/common/presentation/record_editor.h"

#include <QQmlEngine>

BERVASTO_KEEP_QML_MODULE(Bervasto_Cases);

namespace bervasto {

namespace {

// A stored error is rethrown before the value is looked at, so a failed read reaches the list as
// an error even if an older value is still held. With neither an error nor a value (still
// loading), it gives a default-constructed T, for example an empty RowList.
template <typename T> T valueOrThrow(const di::AsyncValue<T>& value)
{
    // A failure counts even when an older value is kept: no stale rows.
    if (value.error)
        std::rethrow_exception(value.error);
    return value.value ? *value.value : T();
}

// Kept for the run: the names and the picker's rows follow the lists from one run to the next.
const di::Provider<std::shared_ptr<ClientNamesKeeper>> clientNamesKeeperProvider { "clientNamesKeeperProvider",
    [](di::Ref) { return std::make_shared<ClientNamesKeeper>(); } };
const di::Provider<std::shared_ptr<PickerRowsKeeper>> pickerRowsKeeperProvider { "pickerRowsKeeperProvider",
    [](di::Ref) { return std::make_shared<PickerRowsKeeper>(); } };

// Reads the clients through valueOr({}) rather than valueOrThrow, so a clients failure does not
// fail the names. The keeper returns the same index when no name changed, so the KeyedLookup
// handed to QML can stay the same.
const di::Provider<di::KeyedLookup> clientNamesProvider { "clientNamesProvider",
    [](di::Ref ref) {
        return di::KeyedLookup {
            ref.watch(clientNamesKeeperProvider)->update(ref.watch(allClientsProvider).valueOr({}))
        };
    } };

const di::Provider<RowList<PickerRow>> pickerRowsProvider { "pickerRowsProvider",
    [](di::Ref ref) {
        // Failing cases make this whole provider fail, so the picker shows the error and no rows.
        const RowList<LegalCase> cases = valueOrThrow(ref.watch(allCasesProvider));
        // Without the clients the cases still list, their client names left out.
        const di::AsyncValue<RowList<Client>> clientsValue = ref.watch(allClientsProvider);
        // An error discards the clients value as well, even an older one, so no stale names show.
        // Every case's client then counts as not live, and its subtitle shows the court alone.
        const RowList<Client> clients = clientsValue.error ? RowList<Client>() : clientsValue.valueOr({});
        return ref.watch(pickerRowsKeeperProvider)->update(cases, clients);
    } };

} // namespace

// The last argument gives each row's key, the case id. clientId is "" for a case that has no
// client.
std::unique_ptr<di::ListSource> CasesListModel::makeSource(di::ProviderContainer& container)
{
    return di::makeListSource(container, visibleCasesProvider,
        { { "caseId", &LegalCase::id }, { "title", [](const LegalCase& c) { return caseCardTitle(c); } },
            { "courtLabel", [](const LegalCase& c) { return label(c.court); } },
            { "caseTypeLabel", [](const LegalCase& c) { return label(c.caseType); } },
            { "status", [](const LegalCase& c) { return enumName(c.status); } },
            { "clientId", [](const LegalCase& c) { return c.clientId.value_or(QString()); } } },
        &LegalCase::id);
}

// The raw text is passed on unchanged; visibleCases trims it when it filters.
void CasesSearchHandle::set(const QString& text)
{
    notify(casesSearchProvider, &CasesSearch::set, text);
}

std::shared_ptr<di::HandleSource> CasesSearchHandle::makeSource(di::ProviderContainer& container)
{
    return di::makeHandleSource(container, casesSearchProvider);
}

int CasesFilterHandle::court() const
{
    return value().value<CaseFilter>().courtNumber();
}

int CasesFilterHandle::caseType() const
{
    return value().value<CaseFilter>().caseTypeNumber();
}

QVariantList CasesFilterHandle::courtOptions() const
{
    return enumOptions<Court>();
}

QVariantList CasesFilterHandle::caseTypeOptions() const
{
    return enumOptions<CaseType>();
}

void CasesFilterHandle::clear()
{
    notify(casesFilterProvider, &CasesFilterController::clear);
}

void CasesFilterHandle::setCourt(int court)
{
    notify(casesFilterProvider, &CasesFilterController::setCourt, court);
}

void CasesFilterHandle::setCaseType(int caseType)
{
    notify(casesFilterProvider, &CasesFilterController::setCaseType, caseType);
}

std::shared_ptr<di::HandleSource> CasesFilterHandle::makeSource(di::ProviderContainer& container)
{
    return di::makeHandleSource(container, casesFilterProvider);
}

QString ClientNameIndex::nameOf(const QString& clientId) const
{
    return names.valueAt(clientId).toString();
}

std::shared_ptr<di::HandleSource> ClientNamesHandle::makeSource(di::ProviderContainer& container)
{
    return di::makeHandleSource(container, clientNamesProvider);
}

// Role numbers are looked up by name on each call, so the order of roles set in makeSource does
// not matter. Entry one has an empty id, meaning no client. Example: rows A, B give [none, A, B].
QVariantList ClientChoicesModel::options() const
{
    const QHash<int, QByteArray> roles = roleNames();
    const int idRole = roles.key("clientId", -1);
    const int nameRole = roles.key("name", -1);
    QVariantList out { QVariant::fromValue(ClientChoice { QString(), QStringLiteral("بدون موكل") }) };
    for (int row = 0; row < rowCount(); ++row) {
        const QModelIndex at = index(row);
        out.append(QVariant::fromValue(ClientChoice { data(at, idRole).toString(), data(at, nameRole).toString() }));
    }
    return out;
}

std::unique_ptr<di::ListSource> ClientChoicesModel::makeSource(di::ProviderContainer& container)
{
    return di::makeListSource(
        container, allClientsProvider, { { "clientId", &Client::id }, { "name", &Client::name } }, &Client::id);
}

// Rows hold a prebuilt searchText, and the last argument tests it against the query. A new query
// therefore filters the existing rows instead of remaking them.
std::unique_ptr<di::ListSource> CasePickerRows::makeSource(di::ProviderContainer& container)
{
    return di::makeListSource(
        container, pickerRowsProvider,
        { { "caseId", &PickerRow::caseId }, { "title", &PickerRow::title }, { "subtitle", &PickerRow::subtitle } },
        [](const PickerRow& row) { return row.caseId(); },
        [](const PickerRow& row, const QString& query) { return pickerTextMatches(row.searchText, query); });
}

// The three screens are registered under the module URI Bervasto.Cases.
void setUpCasesFeature(QQmlEngine& engine)
{
    registerModuleScreens(engine, QStringLiteral("Bervasto.Cases"),
        { QStringLiteral("CasesListScreen"), QStringLiteral("CaseEditScreen"), QStringLiteral("CaseDetailScreen") });
}

} // namespace bervasto

#include "moc_cases_qml.cpp"
