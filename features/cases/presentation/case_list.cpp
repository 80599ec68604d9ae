#include "features/cases/presentation/case_list.h"

#include "core/util/formats.h"

#include "features/cases/application/cases_providers.h"
#include "features/common/application/feature_providers.h"
#include <utility>

namespace bervasto {

namespace {

bool holds(const std::optional<QString>& text, const QString& query)
{
    return text && text->contains(query);
}

} // namespace

QList<LegalCase> applyCaseFilter(const QList<LegalCase>& cases, const CaseFilter& filter)
{
    if (filter.isEmpty())
        return cases; // shared, not copied row by row
    QList<LegalCase> out;
    for (const LegalCase& c : cases) {
        if (filter.court && c.court != *filter.court)
            continue;
        if (filter.caseType && c.caseType != *filter.caseType)
            continue;
        out.append(c);
    }
    return out;
}

QList<LegalCase> visibleCases(const QList<LegalCase>& cases, const CaseFilter& filter, const QString& query)
{
    QList<LegalCase> filtered = applyCaseFilter(cases, filter);
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty())
        return filtered;
    QList<LegalCase> out;
    for (const LegalCase& c : std::as_const(filtered)) // shared with the live list: no detach
        if (holds(c.caseNumber, trimmed) || holds(c.subject, trimmed))
            out.append(c);
    return out;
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

QList<LegalCase> pickerMatches(
    const QList<LegalCase>& cases, const QHash<QString, QString>& clientNames, const QString& query)
{
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty())
        return cases;
    QList<LegalCase> out;
    for (const LegalCase& c : cases) {
        const QString name = c.clientId ? clientNames.value(*c.clientId) : QString();
        if (pickerTextMatches(pickerSearchText(c, name), trimmed))
            out.append(c);
    }
    return out;
}

QString pickerSearchText(const LegalCase& legalCase, const QString& clientName)
{
    return legalCase.displayTitle() + u' ' + legalCase.subject.value_or(QString()) + u' ' + clientName;
}

bool pickerTextMatches(const QString& searchText, const QString& trimmedQuery)
{
    return searchText.contains(trimmedQuery);
}

const di::NotifierProvider<CasesSearch> casesSearchProvider { "casesSearchProvider" };
const di::NotifierProvider<CasesFilterController> casesFilterProvider { "casesFilterProvider" };

// Filtered in memory from the live cases: a keystroke runs no query.
const di::StreamProvider<QList<LegalCase>> visibleCasesProvider { "visibleCasesProvider",
    [](di::Ref ref) {
        di::AsyncValue<QList<LegalCase>> all = ref.watch(allCasesProvider);
        QString query = ref.watch(casesSearchProvider);
        CaseFilter filter = ref.watch(casesFilterProvider);
        return derivedListStream(std::move(all),
            [query, filter](const QList<LegalCase>& cases) { return visibleCases(cases, filter, query); });
    } };

} // namespace bervasto
