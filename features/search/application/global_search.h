#pragma once

// The office-wide search: cases, clients, process servers and tasks matched as the user types,
// in memory over the watched lists (no query per keystroke).

#include "core/db/row_list.h"
#include "core/di/provider.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace bervasto {

struct Client;
struct LegalCase;
struct ProcessServer;
struct Task;

enum class SearchGroup { cases, clients, processServers, tasks };

// One line of the results: a group's header or one record of it. A record carries the texts it
// is found by; a header the texts of its whole group, so it shows exactly when one of them
// matches.
struct SearchRow {
    SearchGroup group = SearchGroup::cases;
    bool header = false;
    QString id; // the record's id; empty for a header
    QString title;
    QString subtitle;
    QStringList texts;
    std::shared_ptr<const QList<QStringList>> groupTexts;

    QString key() const;
    friend bool operator==(const SearchRow& a, const SearchRow& b)
    {
        return a.group == b.group && a.header == b.header && a.id == b.id && a.title == b.title
            && a.subtitle == b.subtitle && a.texts == b.texts;
    }
};

QString groupHeader(SearchGroup group);
QString groupName(SearchGroup group); // "cases", "clients", "processServers", "tasks"

// Every group's header and records, groups in their fixed order, records in their lists' order.
QList<SearchRow> searchCorpus(const RowList<LegalCase>& cases, const RowList<Client>& clients,
    const QList<ProcessServer>& processServers, const QList<Task>& tasks);

// Exact, case-sensitive substring of a stored text; `trimmed` is the trimmed search text. An
// empty text matches nothing.
bool searchRowMatches(const SearchRow& row, const QString& trimmed);

// The results for a search text as typed: its rows that match, in order.
QList<SearchRow> searchResults(const QList<SearchRow>& corpus, const QString& query);

// The corpus over the live lists; a list that is loading or failed counts as empty.
extern const di::Provider<QList<SearchRow>> searchCorpusProvider;

} // namespace bervasto
