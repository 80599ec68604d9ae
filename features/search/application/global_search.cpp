/*
 * Builds the flat search corpus: one shared SearchRow per case, client, process server and task,
 * grouped in that order, each group led by a header row that matches whenever any of its records
 * does. searchCorpus builds everything anew. SearchCorpusKeeper, held by
 * searchCorpusKeeperProvider, rebuilds only the groups whose list changed, and for cases and
 * clients it passes the rows made before to remadeAlong. searchResults and matchingRows filter a
 * corpus by a trimmed query, and matchingRows can be stopped part way through.
 */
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

// Group name, colon and record id, e.g. "clients:42", so equal ids in different groups give
// different keys.
QString rowKeyOf(SearchGroup group, const QString& id)
{
    return groupName(group) + QStringLiteral(":") + id;
}

// Every row builder ends here, so joined, group and rowKey always follow from the row's texts and
// id.
std::shared_ptr<const SearchRow> finished(SearchRow row, SearchGroup group)
{
    row.group = group;
    row.joined = row.texts.join(kSearchTextSeparator);
    row.rowKey = rowKeyOf(group, row.id);
    return std::make_shared<const SearchRow>(std::move(row));
}

std::shared_ptr<const SearchRow> caseRow(const LegalCase& c)
{
    SearchRow row;
    row.id = c.id;
    // The number only, without the year.
    row.title = c.caseNumber && !c.caseNumber->isEmpty() ? QStringLiteral("دعوى ") + toArabicDigits(*c.caseNumber)
                                                         : QStringLiteral("دعوى");
    row.subtitle = c.subject.value_or(QString());
    // Only present fields become search texts; an absent number or subject adds nothing.
    addText(row.texts, c.caseNumber);
    addText(row.texts, c.subject);
    return finished(std::move(row), SearchGroup::cases);
}

std::shared_ptr<const SearchRow> clientRow(const Client& c)
{
    SearchRow row;
    row.id = c.id;
    row.title = c.name;
    // A client without a phone gets an empty subtitle.
    row.subtitle = toArabicDigits(c.phone.value_or(QString()));
    row.texts.append(c.name);
    addText(row.texts, c.phone);
    return finished(std::move(row), SearchGroup::clients);
}

std::shared_ptr<const SearchRow> processServerRow(const ProcessServer& s)
{
    SearchRow row;
    row.id = s.id;
    row.title = s.name;
    row.texts.append(s.name);
    addText(row.texts, s.area);
    return finished(std::move(row), SearchGroup::processServers);
}

std::shared_ptr<const SearchRow> taskRow(const Task& t)
{
    SearchRow row;
    row.id = t.id;
    row.title = t.title;
    row.texts.append(t.title);
    return finished(std::move(row), SearchGroup::tasks);
}

// Keeps the records' order and makes exactly one row per record.
template <typename Records, typename Make> RowList<SearchRow> groupRows(const Records& records, Make make)
{
    RowList<SearchRow> rows;
    rows.reserve(records.size());
    for (const auto& record : records)
        rows.append(make(record));
    return rows;
}

// A group's header: found by every text of its records.
std::shared_ptr<const SearchRow> headerOf(SearchGroup group, const RowList<SearchRow>& rows)
{
    // An empty group gets no header, and appendGroup then leaves the whole group out.
    if (rows.isEmpty())
        return nullptr;
    SearchRow header;
    header.group = group;
    header.header = true;
    header.title = groupHeader(group);
    header.rowKey = groupName(group) + QStringLiteral(":header");
    auto texts = std::make_shared<QList<QStringList>>();
    texts->reserve(rows.size());
    // Reserves the joined length once, one separator slot per row.
    qsizetype length = 0;
    for (const SearchRow& row : rows)
        length += row.joined.size() + 1;
    header.joined.reserve(length);
    // Joins the rows' joined texts with the same separator, so a query without the separator finds
    // the header exactly when some row's joined text contains it. groupTexts keeps each row's
    // separate texts for queries that contain the separator.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i > 0)
            header.joined.append(kSearchTextSeparator);
        header.joined.append(rows[i].joined);
        texts->append(rows[i].texts);
    }
    header.groupTexts = std::move(texts);
    return std::make_shared<const SearchRow>(std::move(header));
}

bool anyContains(const QStringList& texts, const QString& trimmed)
{
    return std::any_of(texts.cbegin(), texts.cend(), [&](const QString& t) { return t.contains(trimmed); });
}

// A watched list's group: the rows it kept from the last list keep their made rows.
template <typename T, typename Make>
RowList<SearchRow> followedRows(
    const RowList<T>& before, const RowList<SearchRow>& madeBefore, const RowList<T>& after, Make make)
{
    // When remadeAlong returns no list, the whole group is made anew from `after`.
    const auto remake = [&](const std::shared_ptr<const T>& record) { return make(*record); };
    if (std::optional<RowList<SearchRow>> rows
        = remadeAlong(before, madeBefore, after, remake, [](const SearchRow&) { return true; }))
        return std::move(*rows);
    return groupRows(after, make);
}

// Adds nothing when there is no header, that is for an empty group. Rows are appended through
// their shared pointers.
void appendGroup(
    RowList<SearchRow>& out, const std::shared_ptr<const SearchRow>& header, const RowList<SearchRow>& rows)
{
    if (!header)
        return;
    out.append(header);
    for (qsizetype i = 0; i < rows.size(); ++i)
        out.append(rows.sharedAt(i));
}

} // namespace

// A value outside the four groups gives an empty string.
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

// A value outside the four groups gives an empty string.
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

RowList<SearchRow> searchCorpus(const RowList<LegalCase>& cases, const RowList<Client>& clients,
    const QList<ProcessServer>& processServers, const QList<Task>& tasks)
{
    // Groups are built in enum order and read back by SearchGroup(g), so this array must follow
    // the enum's values 0 to 3.
    const RowList<SearchRow> groups[] = { groupRows(cases, caseRow), groupRows(clients, clientRow),
        groupRows(processServers, processServerRow), groupRows(tasks, taskRow) };
    RowList<SearchRow> out;
    // The 4 is one header per group.
    out.reserve(cases.size() + clients.size() + processServers.size() + tasks.size() + 4);
    for (int g = 0; g < 4; ++g)
        appendGroup(out, headerOf(SearchGroup(g), groups[g]), groups[g]);
    return out;
}

void SearchCorpusKeeper::setRows(Group& group, SearchGroup kind, RowList<SearchRow> rows)
{
    group.header = headerOf(kind, rows);
    group.rows = std::move(rows);
    group.made = true;
}

RowList<SearchRow> SearchCorpusKeeper::update(const RowList<LegalCase>& cases, const RowList<Client>& clients,
    const QList<ProcessServer>& processServers, const QList<Task>& tasks)
{
    // Two lists count as unchanged when they carry the same nonzero version, share their data, or
    // are both empty. A type without version() uses only the last two tests, and version 0 never
    // counts as a match.
    const auto sameList = [](const auto& before, const auto& after) {
        if constexpr (requires { before.version(); })
            if (before.version() != 0 && before.version() == after.version())
                return true;
        return before.isSharedWith(after) || (before.isEmpty() && after.isEmpty());
    };
    Group& caseGroup = groups_[int(SearchGroup::cases)];
    // made is false before the first update, so each group is built then whatever the lists are;
    // afterwards only a changed list rebuilds its group.
    if (!caseGroup.made || !sameList(cases_, cases))
        setRows(caseGroup, SearchGroup::cases, followedRows(cases_, caseGroup.rows, cases, caseRow));
    Group& clientGroup = groups_[int(SearchGroup::clients)];
    if (!clientGroup.made || !sameList(clients_, clients))
        setRows(clientGroup, SearchGroup::clients, followedRows(clients_, clientGroup.rows, clients, clientRow));
    Group& serverGroup = groups_[int(SearchGroup::processServers)];
    // Process servers and tasks are rebuilt whole on any change, without following their previous
    // rows.
    if (!serverGroup.made || !sameList(processServers_, processServers))
        setRows(serverGroup, SearchGroup::processServers, groupRows(processServers, processServerRow));
    Group& taskGroup = groups_[int(SearchGroup::tasks)];
    if (!taskGroup.made || !sameList(tasks_, tasks))
        setRows(taskGroup, SearchGroup::tasks, groupRows(tasks, taskRow));
    // The lists are stored only after every comparison, so the next update compares against these
    // and followedRows follows from them.
    cases_ = cases;
    clients_ = clients;
    processServers_ = processServers;
    tasks_ = tasks;
    RowList<SearchRow> out;
    out.reserve(cases.size() + clients.size() + processServers.size() + tasks.size() + 4);
    for (const Group& group : groups_)
        appendGroup(out, group.header, group.rows);
    return out;
}

// An empty query matches no row.
bool searchRowMatches(const SearchRow& row, const QString& trimmed)
{
    if (trimmed.isEmpty())
        return false;
    // The joined texts hold a match only within one text, unless the search text spans the
    // separator.
    if (!trimmed.contains(kSearchTextSeparator))
        return row.joined.contains(trimmed);
    // With the separator in the query, a record row tests each of its texts on its own, so no
    // match can span two texts.
    if (!row.header)
        return anyContains(row.texts, trimmed);
    // A header tests every text of every record; a header without groupTexts matches no such
    // query.
    return row.groupTexts
        && std::any_of(row.groupTexts->cbegin(), row.groupTexts->cend(),
            [&](const QStringList& texts) { return anyContains(texts, trimmed); });
}

QList<SearchRow> searchResults(const RowList<SearchRow>& corpus, const QString& query)
{
    // Leading and trailing whitespace is ignored, and a blank query gives no rows. Matching rows
    // are copied into the result.
    const QString trimmed = query.trimmed();
    QList<SearchRow> out;
    for (const SearchRow& row : corpus)
        if (searchRowMatches(row, trimmed))
            out.append(row);
    return out;
}

// Returns nullopt once stop reports true, otherwise the matching rows shared with the corpus. stop
// is first consulted on the 4096th row and then every 4096 rows, so a smaller corpus never calls
// it; an empty stop is never called.
std::optional<RowList<SearchRow>> matchingRows(
    const RowList<SearchRow>& corpus, const QString& trimmed, const std::function<bool()>& stop)
{
    // Often enough that a run overtaken by a newer keystroke ends within a fraction of a frame.
    constexpr qsizetype kRowsBetweenChecks = 4096;
    RowList<SearchRow> out;
    if (trimmed.isEmpty())
        return out;
    qsizetype untilCheck = kRowsBetweenChecks;
    for (auto it = corpus.begin(); it != corpus.end(); ++it) {
        if (--untilCheck == 0) {
            if (stop && stop())
                return std::nullopt;
            untilCheck = kRowsBetweenChecks;
        }
        if (searchRowMatches(*it, trimmed))
            out.append(it.shared());
    }
    return out;
}

// Watches nothing, so one keeper outlives the corpus rebuilds and keeps the lists it last saw.
const di::Provider<std::shared_ptr<SearchCorpusKeeper>> searchCorpusKeeperProvider { "searchCorpusKeeperProvider",
    [](di::Ref) { return std::make_shared<SearchCorpusKeeper>(); } };

// Rebuilds whenever one of the four lists changes. A list not yet delivered counts as empty, so
// its group is absent until it arrives.
const di::Provider<RowList<SearchRow>> searchCorpusProvider { "searchCorpusProvider",
    [](di::Ref ref) {
        return ref.watch(searchCorpusKeeperProvider)
            ->update(ref.watch(allCasesProvider).valueOr({}), ref.watch(allClientsProvider).valueOr({}),
                ref.watch(allProcessServersProvider).valueOr({}), ref.watch(allTasksProvider).valueOr({}));
    } };

} // namespace bervasto
