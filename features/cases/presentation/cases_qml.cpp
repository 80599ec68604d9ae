#include "features/cases/presentation/cases_qml.h"

#include "core/di/qml/qml_adaptors.h"
#include "core/navigation/screen_registry.h"
#include "features/cases/application/cases_providers.h"
#include "features/cases/presentation/case_list.h"
#include "features/clients/application/clients_providers.h"
#include "features/clients/domain/client.h"
#include "features/common/presentation/record_editor.h"

#include <QHash>
#include <QQmlEngine>

extern void qml_register_types_Bervasto_Cases();

namespace bervasto {

// The filter as QML reads it: -1 for an absent field.
QVariant toQmlVariant(const CaseFilter& filter)
{
    return QVariantMap { { QStringLiteral("court"), filter.court ? int(*filter.court) : -1 },
        { QStringLiteral("caseType"), filter.caseType ? int(*filter.caseType) : -1 } };
}

namespace {

// One row of the picker, made once per list of cases or clients, not per keystroke.
struct PickerRow {
    QString caseId;
    QString title;
    QString subtitle;
    QString searchText;
    friend bool operator==(const PickerRow&, const PickerRow&) = default;
};

QHash<QString, QString> namesOf(const QList<Client>& clients)
{
    QHash<QString, QString> names;
    for (const Client& c : clients)
        names.insert(c.id, c.name);
    return names;
}

// By value (a shared copy): a reference to the empty fallback would outlive it.
template <typename T> T valueOrThrow(const di::AsyncValue<T>& value)
{
    // A failure counts even when an older value is kept: no stale rows.
    if (value.error)
        std::rethrow_exception(value.error);
    return value.value ? *value.value : T {};
}

const di::Provider<QVariantMap> clientNamesProvider { "clientNamesProvider",
    [](di::Ref ref) {
        QVariantMap names;
        for (const Client& c : ref.watch(allClientsProvider).valueOr({}))
            names.insert(c.id, c.name);
        return names;
    } };

const di::Provider<QList<PickerRow>> pickerRowsProvider { "pickerRowsProvider",
    [](di::Ref ref) {
        const auto cases = ref.watch(allCasesProvider);
        const auto clients = ref.watch(allClientsProvider);
        const QHash<QString, QString> names = namesOf(valueOrThrow(clients));
        const QList<LegalCase> live = valueOrThrow(cases);
        QList<PickerRow> rows;
        rows.reserve(live.size());
        for (const LegalCase& c : live) {
            const auto named = c.clientId ? names.constFind(*c.clientId) : names.constEnd();
            const QString name = named != names.constEnd() ? *named : QString();
            QString subtitle = label(c.court);
            if (named != names.constEnd())
                subtitle += QStringLiteral(" • ") + name;
            rows.append({ c.id, c.displayTitle(), std::move(subtitle), pickerSearchText(c, name) });
        }
        return rows;
    } };

} // namespace

std::unique_ptr<di::detail::ListSource> CasesListModel::makeSource(di::ProviderContainer& container)
{
    return di::makeListSource(container, visibleCasesProvider,
        { { "caseId", &LegalCase::id }, { "title", [](const LegalCase& c) { return caseCardTitle(c); } },
            { "courtLabel", [](const LegalCase& c) { return label(c.court); } },
            { "caseTypeLabel", [](const LegalCase& c) { return label(c.caseType); } },
            { "status", [](const LegalCase& c) { return enumName(c.status); } },
            { "clientId", [](const LegalCase& c) { return c.clientId.value_or(QString()); } } },
        &LegalCase::id);
}

void CasesSearchHandle::set(const QString& text)
{
    if (di::ProviderContainer* c = container())
        c->notifier(casesSearchProvider).set(text);
}

std::shared_ptr<di::detail::HandleSource> CasesSearchHandle::makeSource(di::ProviderContainer& container)
{
    return di::makeHandleSource(container, casesSearchProvider);
}

int CasesFilterHandle::court() const
{
    return value().toMap().value(QStringLiteral("court"), -1).toInt();
}

int CasesFilterHandle::caseType() const
{
    return value().toMap().value(QStringLiteral("caseType"), -1).toInt();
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
    if (di::ProviderContainer* c = container())
        c->notifier(casesFilterProvider).clear();
}

void CasesFilterHandle::setCourt(int court)
{
    if (di::ProviderContainer* c = container())
        c->notifier(casesFilterProvider).setCourt(court);
}

void CasesFilterHandle::setCaseType(int caseType)
{
    if (di::ProviderContainer* c = container())
        c->notifier(casesFilterProvider).setCaseType(caseType);
}

std::shared_ptr<di::detail::HandleSource> CasesFilterHandle::makeSource(di::ProviderContainer& container)
{
    return di::makeHandleSource(container, casesFilterProvider);
}

std::shared_ptr<di::detail::HandleSource> ClientNamesHandle::makeSource(di::ProviderContainer& container)
{
    return di::makeHandleSource(container, clientNamesProvider);
}

std::unique_ptr<di::detail::ListSource> ClientChoicesModel::makeSource(di::ProviderContainer& container)
{
    return di::makeListSource(
        container, allClientsProvider, { { "clientId", &Client::id }, { "name", &Client::name } }, &Client::id);
}

std::unique_ptr<di::detail::ListSource> CasePickerRows::makeSource(di::ProviderContainer& container)
{
    return di::makeListSource(container, pickerRowsProvider,
        { { "caseId", &PickerRow::caseId }, { "title", &PickerRow::title }, { "subtitle", &PickerRow::subtitle } },
        &PickerRow::caseId,
        [](const PickerRow& row, const QString& query) { return pickerTextMatches(row.searchText, query); });
}

void setUpCasesFeature(QQmlEngine& engine)
{
    // Taking the address keeps the module's registration linked in from the static library.
    static void (*const volatile keepRegistration)() = &qml_register_types_Bervasto_Cases;
    (void)keepRegistration;
    registerModuleScreens(engine, QStringLiteral("Bervasto.Cases"),
        { QStringLiteral("CasesListScreen"), QStringLiteral("CaseEditScreen"), QStringLiteral("CaseDetailScreen") });
}

} // namespace bervasto
