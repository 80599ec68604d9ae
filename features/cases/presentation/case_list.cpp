#include "features/cases/presentation/case_list.h"

#include "core/util/formats.h"

#include "features/cases/application/cases_providers.h"
#include "features/common/application/feature_providers.h"

#include <QSet>

#include <utility>

namespace bervasto {

namespace {

bool holds(const std::optional<QString>& text, const QString& query)
{
    return text && text->contains(query);
}

} // namespace

RowList<LegalCase> applyCaseFilter(const RowList<LegalCase>& cases, const CaseFilter& filter)
{
    if (filter.isEmpty())
        return cases; // the list itself, shared
    return filterRows(cases, [&filter](const LegalCase& c) {
        return (!filter.court || c.court == *filter.court) && (!filter.caseType || c.caseType == *filter.caseType);
    });
}

RowList<LegalCase> visibleCases(const RowList<LegalCase>& cases, const CaseFilter& filter, const QString& query)
{
    RowList<LegalCase> filtered = applyCaseFilter(cases, filter);
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty())
        return filtered;
    return filterRows(
        filtered, [&trimmed](const LegalCase& c) { return holds(c.caseNumber, trimmed) || holds(c.subject, trimmed); });
}

QString caseCardTitle(const LegalCase& legalCase)
{
    if (!legalCase.caseNumber || legalCase.caseNumber->isEmpty())
        return QStringLiteral("دعوى");
    QString title = QStringLiteral("دعوى ") + toArabicDigits(*legalCase.caseNumber);
    if (legalCase.year)
        title += QStringLiteral(" لسنة ") + toArabicDigits(*legalCase.year);
    return title;
}

RowList<LegalCase> pickerMatches(
    const RowList<LegalCase>& cases, const QHash<QString, QString>& clientNames, const QString& query)
{
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty())
        return cases;
    return filterRows(cases, [&](const LegalCase& c) {
        const QString name = c.clientId ? clientNames.value(*c.clientId) : QString();
        return pickerTextMatches(pickerSearchText(c, name), trimmed);
    });
}

QString pickerSearchText(const LegalCase& legalCase, const QString& clientName)
{
    return legalCase.displayTitle() + u' ' + legalCase.subject.value_or(QString()) + u' ' + clientName;
}

bool pickerTextMatches(const QString& searchText, const QString& trimmedQuery)
{
    return searchText.contains(trimmedQuery);
}

std::shared_ptr<const di::KeyedIndex<QString>> ClientNamesKeeper::update(const RowList<Client>& clients)
{
    using Changes = di::KeyedIndex<QString>::Changes;
    return names_.update(
        clients,
        [](const RowList<Client>& all) {
            QHash<QString, QString> names;
            names.reserve(all.size());
            for (const Client& c : all)
                names.insert(c.id, c.name);
            return names;
        },
        [](Changes& changes, const auto&, const Client& c) { changes.insert(c.id, std::nullopt); },
        [](Changes& changes, const auto&, const Client& c) { changes.insert(c.id, c.name); });
}

QString PickerRow::subtitle() const
{
    QString subtitle = label(legalCase->court);
    if (named)
        subtitle += QStringLiteral(" • ") + searchText.right(nameLength);
    return subtitle;
}

std::shared_ptr<const PickerRow> PickerRowsKeeper::make(const std::shared_ptr<const LegalCase>& legalCase) const
{
    const auto named = legalCase->clientId ? names_.constFind(*legalCase->clientId) : names_.constEnd();
    const QString name = named != names_.constEnd() ? *named : QString();
    const QString title = legalCase->displayTitle();
    return std::make_shared<const PickerRow>(PickerRow {
        legalCase, pickerSearchText(*legalCase, name), title.size(), name.size(), named != names_.constEnd() });
}

RowList<PickerRow> PickerRowsKeeper::update(const RowList<LegalCase>& cases, const RowList<Client>& clients)
{
    // The clients whose name came, went or changed; all of them when the clients were read whole.
    QSet<QString> renamed;
    QHash<QString, std::optional<QString>> before;
    const bool followed = forEachRowChange(
        clients_, clients,
        [&](const Client& c) {
            before.insert(c.id, names_.value(c.id));
            names_.remove(c.id);
        },
        [&](const Client& c) {
            if (!before.contains(c.id))
                before.insert(c.id, std::nullopt);
            names_.insert(c.id, c.name);
        });
    if (!followed) {
        names_.clear();
        names_.reserve(clients.size());
        for (const Client& c : clients)
            names_.insert(c.id, c.name);
    }
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const auto now = names_.constFind(it.key());
        if (now == names_.cend() ? it.value().has_value() : it.value() != *now)
            renamed.insert(it.key());
    }
    clients_ = clients;
    const auto keeps = [&](const PickerRow& row) {
        return renamed.isEmpty() || !row.legalCase->clientId || !renamed.contains(*row.legalCase->clientId);
    };
    const auto remake = [this](const std::shared_ptr<const LegalCase>& c) { return make(c); };
    const bool sameCases = cases.version() != 0 && cases.version() == cases_.version() && rows_.size() == cases.size();
    if (followed && sameCases) {
        if (!renamed.isEmpty()) {
            RowList<PickerRow> rows;
            rows.reserve(cases.size());
            for (qsizetype i = 0; i < cases.size(); ++i)
                rows.append(keeps(rows_[i]) ? rows_.sharedAt(i) : make(cases.sharedAt(i)));
            rows_ = std::move(rows);
        }
    } else if (std::optional<RowList<PickerRow>> rows
        = followed ? remadeAlong(cases_, rows_, cases, remake, keeps) : std::nullopt) {
        rows_ = std::move(*rows);
    } else {
        RowList<PickerRow> whole;
        whole.reserve(cases.size());
        for (qsizetype i = 0; i < cases.size(); ++i)
            whole.append(make(cases.sharedAt(i)));
        rows_ = std::move(whole);
    }
    cases_ = cases;
    return rows_;
}

const di::NotifierProvider<CasesSearch> casesSearchProvider { "casesSearchProvider" };
const di::NotifierProvider<CasesFilterController> casesFilterProvider { "casesFilterProvider" };

// Filtered in memory from the live cases: a keystroke runs no query.
const di::StreamProvider<RowList<LegalCase>> visibleCasesProvider { "visibleCasesProvider",
    [](di::Ref ref) {
        di::AsyncValue<RowList<LegalCase>> all = ref.watch(allCasesProvider);
        QString query = ref.watch(casesSearchProvider);
        CaseFilter filter = ref.watch(casesFilterProvider);
        return derivedListStream(std::move(all),
            [query, filter](const RowList<LegalCase>& cases) { return visibleCases(cases, filter, query); });
    } };

} // namespace bervasto
