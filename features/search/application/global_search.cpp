#include "features/search/application/global_search.h"

#include "core/di/container.h"
#include "core/util/formats.h"
#include "features/cases/application/cases_providers.h"
#include "features/cases/domain/legal_case.h"
#include "features/clients/application/clients_providers.h"
#include "features/clients/domain/client.h"
#include "features/process_servers/application/process_servers_providers.h"
#include "features/process_servers/domain/process_server.h"
#include "features/tasks/application/tasks_providers.h"
#include "features/tasks/domain/task.h"

#include <algorithm>

namespace bervasto {

namespace {

void addText(QStringList& texts, const std::optional<QString>& text)
{
    if (text)
        texts.append(*text);
}

// A header, then its records, which all share the group's texts.
template <typename Records, typename Make>
void addGroup(QList<SearchRow>& out, SearchGroup group, const Records& records, Make make)
{
    if (records.isEmpty())
        return;
    auto texts = std::make_shared<QList<QStringList>>();
    texts->reserve(records.size());
    const qsizetype headerAt = out.size();
    out.append(SearchRow { group, true, {}, groupHeader(group), {}, {}, nullptr });
    for (const auto& record : records) {
        SearchRow row = make(record);
        row.group = group;
        texts->append(row.texts);
        out.append(std::move(row));
    }
    out[headerAt].groupTexts = std::move(texts);
}

bool anyContains(const QStringList& texts, const QString& trimmed)
{
    return std::any_of(texts.cbegin(), texts.cend(), [&](const QString& t) { return t.contains(trimmed); });
}

} // namespace

QString SearchRow::key() const
{
    return groupName(group) + (header ? QStringLiteral(":header") : QStringLiteral(":") + id);
}

QString groupHeader(SearchGroup group)
{
    switch (group) {
    case SearchGroup::cases: return QStringLiteral("الدعاوى");
    case SearchGroup::clients: return QStringLiteral("الموكلون");
    case SearchGroup::processServers: return QStringLiteral("المحضرون");
    case SearchGroup::tasks: return QStringLiteral("المهام");
    }
    return {};
}

QString groupName(SearchGroup group)
{
    switch (group) {
    case SearchGroup::cases: return QStringLiteral("cases");
    case SearchGroup::clients: return QStringLiteral("clients");
    case SearchGroup::processServers: return QStringLiteral("processServers");
    case SearchGroup::tasks: return QStringLiteral("tasks");
    }
    return {};
}

QList<SearchRow> searchCorpus(const RowList<LegalCase>& cases, const RowList<Client>& clients,
    const QList<ProcessServer>& processServers, const QList<Task>& tasks)
{
    QList<SearchRow> out;
    out.reserve(cases.size() + clients.size() + processServers.size() + tasks.size() + 4);
    addGroup(out, SearchGroup::cases, cases, [](const LegalCase& c) {
        SearchRow row;
        row.id = c.id;
        // The number only, without the year.
        row.title = c.caseNumber && !c.caseNumber->isEmpty() ? QStringLiteral("دعوى ") + toArabicDigits(*c.caseNumber)
                                                             : QStringLiteral("دعوى");
        row.subtitle = c.subject.value_or(QString());
        addText(row.texts, c.caseNumber);
        addText(row.texts, c.subject);
        return row;
    });
    addGroup(out, SearchGroup::clients, clients, [](const Client& c) {
        SearchRow row;
        row.id = c.id;
        row.title = c.name;
        row.subtitle = toArabicDigits(c.phone.value_or(QString()));
        row.texts.append(c.name);
        addText(row.texts, c.phone);
        return row;
    });
    addGroup(out, SearchGroup::processServers, processServers, [](const ProcessServer& s) {
        SearchRow row;
        row.id = s.id;
        row.title = s.name;
        row.texts.append(s.name);
        addText(row.texts, s.area);
        return row;
    });
    addGroup(out, SearchGroup::tasks, tasks, [](const Task& t) {
        SearchRow row;
        row.id = t.id;
        row.title = t.title;
        row.texts.append(t.title);
        return row;
    });
    return out;
}

bool searchRowMatches(const SearchRow& row, const QString& trimmed)
{
    if (trimmed.isEmpty())
        return false;
    if (!row.header)
        return anyContains(row.texts, trimmed);
    if (!row.groupTexts)
        return false;
    return std::any_of(row.groupTexts->cbegin(), row.groupTexts->cend(),
        [&](const QStringList& texts) { return anyContains(texts, trimmed); });
}

QList<SearchRow> searchResults(const QList<SearchRow>& corpus, const QString& query)
{
    const QString trimmed = query.trimmed();
    QList<SearchRow> out;
    for (const SearchRow& row : corpus)
        if (searchRowMatches(row, trimmed))
            out.append(row);
    return out;
}

const di::Provider<QList<SearchRow>> searchCorpusProvider { "searchCorpusProvider",
    [](di::Ref ref) {
        return searchCorpus(ref.watch(allCasesProvider).valueOr({}), ref.watch(allClientsProvider).valueOr({}),
            ref.watch(allProcessServersProvider).valueOr({}), ref.watch(allTasksProvider).valueOr({}));
    } };

} // namespace bervasto
