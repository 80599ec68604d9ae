/*
 * Backs the Records QML singleton. setUpRecordsModule makes one RecordsApi, parented to the
 * engine, and stores it on the engine as a property; create() fetches it back when QML first asks
 * for Records. That means setup must run before the singleton is requested, or create() returns
 * null. Derived providers here shape data for QML: a client-id-to-name map, per-client case
 * counts, and precomputed case-picker rows. Each factory method builds its model, handle or editor
 * over the one container, parents it to the given owner, and marks it C++-owned.
 */
#include "features/records/records_qml.h"

#include "core/di/qml/qml_adaptors.h"
#include "core/util/formats.h"
#include "features/cases/application/cases_providers.h"
#include "features/cases/presentation/case_editor.h"
#include "features/cases/presentation/case_list.h"
#include "features/clients/application/clients_providers.h"
#include "features/clients/application/clients_search.h"
#include "features/clients/presentation/client_editor.h"
#include "features/clients/presentation/client_list.h"

#include <QColor>
#include <QPointer>
#include <QQmlEngine>

// Qt's generated type-registration function for the Bervasto.Records module, referenced below so
// it stays linked in.
extern void qml_register_types_Bervasto_Records();

namespace bervasto {

// The filter as QML reads it: -1 for an absent field.
QVariant toQmlVariant(const CaseFilter& filter)
{
    // An absent court or case type becomes -1, the value QML treats as "any".
    return QVariantMap { { QStringLiteral("court"), filter.court ? int(*filter.court) : -1 },
        { QStringLiteral("caseType"), filter.caseType ? int(*filter.caseType) : -1 } };
}

namespace {

// The dynamic engine property through which setUpRecordsModule hands the api to create().
constexpr char kRecordsProperty[] = "_bervasto_records";

QString colorName(quint32 argb)
{
    // HexArgb keeps the alpha channel: 0xFF336699 gives "#ff336699".
    return QColor::fromRgba(argb).name(QColor::HexArgb);
}

const di::Provider<QVariantMap> clientNamesProvider { "clientNamesProvider",
    [](di::Ref ref) {
        QVariantMap names;
        // Until the clients stream has a value, the map is empty rather than missing.
        const QList<Client> clients = ref.watch(allClientsProvider).valueOr({});
        for (const Client& c : clients) // const: the shared list is not copied
            names.insert(c.id, c.name);
        return names;
    } };

const di::Provider<QVariantMap> caseCountsProvider { "caseCountsProvider", [](di::Ref ref) {
                                                        QVariantMap out;
                                                        // The counts are copied into a QVariantMap so QML
                                                        // can index them by client id.
                                                        const auto counts
                                                            = caseCounts(ref.watch(allCasesProvider).valueOr({}));
                                                        for (auto it = counts.begin(); it != counts.end(); ++it)
                                                            out.insert(it.key(), it.value());
                                                        return out;
                                                    } };

// One row of the case picker, made once per list of cases or clients, not per keystroke.
struct PickerRow {
    QString caseId;
    QString title;
    QString subtitle;
    QString searchText;
    friend bool operator==(const PickerRow&, const PickerRow&) = default;
};

const di::Provider<QList<PickerRow>> pickerRowsProvider { "pickerRowsProvider",
    [](di::Ref ref) {
        // The name lookup is built first, so each case finds its client by hash lookup instead of
        // scanning the client list.
        QHash<QString, QString> names;
        const QList<Client> clients = ref.watch(allClientsProvider).valueOr({});
        for (const Client& c : clients)
            names.insert(c.id, c.name);
        const QList<LegalCase> cases = ref.watch(allCasesProvider).valueOr({});
        QList<PickerRow> rows;
        rows.reserve(cases.size());
        for (const LegalCase& c : cases) {
            // A case with no clientId, or with an id that no live client has, ends at constEnd and
            // gets no name.
            const auto named = c.clientId ? names.constFind(*c.clientId) : names.constEnd();
            const QString name = named != names.constEnd() ? *named : QString();
            // The subtitle is the court label, plus " • name" only when a client was found; a case
            // with no known client shows the court alone.
            QString subtitle = label(c.court);
            if (named != names.constEnd())
                subtitle += QStringLiteral(" • ") + name;
            rows.append({ c.id, c.displayTitle(), std::move(subtitle), pickerSearchText(c, name) });
        }
        return rows;
    } };

template <typename E> QVariantList optionsOf()
{
    QVariantList out;
    // Each enum value becomes { value, label }, in enumValues order.
    for (E value : enumValues<E>())
        out.append(QVariantMap { { QStringLiteral("value"), int(value) }, { QStringLiteral("label"), label(value) } });
    return out;
}

} // namespace

RecordsApi::RecordsApi(di::ProviderContainer& container, QObject* parent)
    : QObject(parent)
    , container_(container)
{
}

RecordsApi* RecordsApi::create(QQmlEngine* qmlEngine, QJSEngine*)
{
    // Without a QML engine there is no property to read the api from.
    if (!qmlEngine)
        return nullptr;
    // Held as a QPointer, so an api that has been deleted reads back as null. The cast also gives
    // null if setup never stored one.
    const QPointer<QObject> api = qmlEngine->property(kRecordsProperty).value<QPointer<QObject>>();
    return qobject_cast<RecordsApi*>(api.data());
}

template <typename T> T* RecordsApi::owned(T* object, QObject* owner) const
{
    // The parent ties the object's lifetime to the owner. CppOwnership stops QML's garbage
    // collector from deleting an object that an invokable returned to it.
    object->setParent(owner);
    QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    return object;
}

di::ProviderListModel* RecordsApi::visibleCases(QObject* owner)
{
    // Rows are keyed by caseId; clientId is "" for a case without a client.
    return owned(di::makeListModel(container_, visibleCasesProvider,
                     { { "caseId", &LegalCase::id }, { "title", [](const LegalCase& c) { return caseCardTitle(c); } },
                         { "courtLabel", [](const LegalCase& c) { return label(c.court); } },
                         { "caseTypeLabel", [](const LegalCase& c) { return label(c.caseType); } },
                         { "status", [](const LegalCase& c) { return enumName(c.status); } },
                         { "clientId", [](const LegalCase& c) { return c.clientId.value_or(QString()); } } },
                     &LegalCase::id),
        owner);
}

di::ProviderHandle* RecordsApi::casesSearch(QObject* owner)
{
    return owned(di::makeHandle(container_, casesSearchProvider), owner);
}

di::ProviderHandle* RecordsApi::casesFilter(QObject* owner)
{
    return owned(di::makeHandle(container_, casesFilterProvider), owner);
}

di::ProviderHandle* RecordsApi::clientNames(QObject* owner)
{
    return owned(di::makeHandle(container_, clientNamesProvider), owner);
}

di::FilteredListModel* RecordsApi::pickerCases(QObject* owner)
{
    // Matching uses each row's precomputed searchText through pickerTextMatches; rows that match
    // keep the provider's order.
    return owned(
        di::makeFilteredListModel(container_, pickerRowsProvider,
            { { "caseId", &PickerRow::caseId }, { "title", &PickerRow::title }, { "subtitle", &PickerRow::subtitle } },
            &PickerRow::caseId,
            [](const PickerRow& row, const QString& query) { return pickerTextMatches(row.searchText, query); }),
        owner);
}

di::ProviderListModel* RecordsApi::visibleClients(QObject* owner)
{
    // phone is the raw text, while phoneText is the same text passed through toArabicDigits; both
    // are "" when there is no phone.
    return owned(di::makeListModel(container_, visibleClientsProvider,
                     { { "clientId", &Client::id }, { "name", &Client::name },
                         { "initial", [](const Client& c) { return initialOf(c.name); } },
                         { "avatarColor", [](const Client& c) { return colorName(avatarColor(c.name)); } },
                         { "typeLabel", [](const Client& c) { return label(c.type); } },
                         { "phone", [](const Client& c) { return c.phone.value_or(QString()); } },
                         { "phoneText", [](const Client& c) { return toArabicDigits(c.phone.value_or(QString())); } } },
                     &Client::id),
        owner);
}

di::ProviderHandle* RecordsApi::clientsSearch(QObject* owner)
{
    return owned(di::makeHandle(container_, clientsSearchProvider), owner);
}

di::ProviderHandle* RecordsApi::caseCounts(QObject* owner)
{
    return owned(di::makeHandle(container_, caseCountsProvider), owner);
}

di::ProviderListModel* RecordsApi::allClients(QObject* owner)
{
    return owned(di::makeListModel(container_, allClientsProvider,
                     { { "clientId", &Client::id }, { "name", &Client::name } }, &Client::id),
        owner);
}

CaseEditor* RecordsApi::caseEditor(QObject* owner)
{
    return owned(new CaseEditor(container_), owner);
}

ClientEditor* RecordsApi::clientEditor(QObject* owner)
{
    return owned(new ClientEditor(container_), owner);
}

QString RecordsApi::casesLabel(int count) const
{
    // The qualified name reaches the free function, not this member of the same name, which would
    // call itself.
    return bervasto::casesLabel(count);
}

QVariantList RecordsApi::courtOptions() const
{
    return optionsOf<Court>();
}
QVariantList RecordsApi::caseTypeOptions() const
{
    return optionsOf<CaseType>();
}

void setUpRecordsModule(QQmlEngine& engine, di::ProviderContainer& container)
{
    // Taking the function's address through a volatile pointer keeps the reference from being
    // optimised away, so the registration symbol is linked in.
    static void (*const volatile keepRegistration)() = &qml_register_types_Bervasto_Records;
    (void)keepRegistration;
    engine.addImportPath(QStringLiteral("qrc:/"));
    // Parented to the engine, so it is destroyed with the engine. CppOwnership keeps QML from
    // deleting it once it is handed out as the singleton.
    auto* api = new RecordsApi(container, &engine);
    QJSEngine::setObjectOwnership(api, QJSEngine::CppOwnership);
    // Stored behind a QPointer for create() to read back.
    engine.setProperty(kRecordsProperty, QVariant::fromValue(QPointer<QObject>(api)));
}

} // namespace bervasto
