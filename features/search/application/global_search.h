#pragma once

// The office-wide search: cases, clients, process servers and tasks matched as the user types,
// in memory over the watched lists (no query per keystroke).

#include "core/db/row_list.h"
#include "core/di/provider.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace bervasto {

struct Client;
struct LegalCase;
struct ProcessServer;
struct Task;

enum class SearchGroup { cases, clients, processServers, tasks };

// One line of the results: a group's header or one record of it. A record carries the texts it
// is found by; a header the texts of its whole group, so it shows exactly when one of them
// matches. Each holds its texts joined by kSearchTextSeparator, so that a keystroke asks one
// substring search of a row (and of a whole group for its header) rather than one per text.
struct SearchRow {
    SearchGroup group = SearchGroup::cases;
    bool header = false;
    QString id; // the record's id; empty for a header
    QString title;
    QString subtitle;
    QStringList texts;
    QString joined; // texts, joined; for a header every record's joined texts
    std::shared_ptr<const QList<QStringList>> groupTexts; // a header's: its records' texts
    QString rowKey;

    QString key() const { return rowKey; }
    friend bool operator==(const SearchRow& a, const SearchRow& b)
    {
        return a.group == b.group && a.header == b.header && a.id == b.id && a.title == b.title
            && a.subtitle == b.subtitle && a.texts == b.texts;
    }
};

// Stands between the joined texts: a search text holding it is matched text by text.
inline constexpr QChar kSearchTextSeparator { 0x1F };

QString groupHeader(SearchGroup group);
QString groupName(SearchGroup group); // "cases", "clients", "processServers", "tasks"

// Every group's header and records, groups in their fixed order, records in their lists' order.
RowList<SearchRow> searchCorpus(const RowList<LegalCase>& cases, const RowList<Client>& clients,
    const QList<ProcessServer>& processServers, const QList<Task>& tasks);

// The corpus kept from one set of lists to the next: a group whose list is as it was keeps its
// rows, and a watched list that says how it follows the last one makes only its changed rows
// anew. The result equals searchCorpus of the same lists.
class SearchCorpusKeeper {
public:
    RowList<SearchRow> update(const RowList<LegalCase>& cases, const RowList<Client>& clients,
        const QList<ProcessServer>& processServers, const QList<Task>& tasks);

private:
    struct Group {
        RowList<SearchRow> rows;
        std::shared_ptr<const SearchRow> header; // null for an empty group
        bool made = false;
    };
    void setRows(Group& group, SearchGroup kind, RowList<SearchRow> rows);

    RowList<LegalCase> cases_;
    RowList<Client> clients_;
    QList<ProcessServer> processServers_;
    QList<Task> tasks_;
    Group groups_[4];
};

// Exact, case-sensitive substring of a stored text; `trimmed` is the trimmed search text. An
// empty text matches nothing.
bool searchRowMatches(const SearchRow& row, const QString& trimmed);

// The results for a search text as typed: its rows that match, in order.
QList<SearchRow> searchResults(const RowList<SearchRow>& corpus, const QString& query);

// The same for a trimmed text, the rows shared with the corpus; nullopt once `stop` (asked every
// few thousand rows) says the result is no longer wanted.
std::optional<RowList<SearchRow>> matchingRows(
    const RowList<SearchRow>& corpus, const QString& trimmed, const std::function<bool()>& stop = {});

// The corpus over the live lists; a list that is loading or failed counts as empty.
extern const di::Provider<RowList<SearchRow>> searchCorpusProvider;

} // namespace bervasto
