#pragma once

#include "core/db/row_list.h"
#include "core/di/container.h"
#include "core/di/keyed_index.h"
#include "features/cases/domain/legal_case.h"
#include "features/clients/domain/client.h"
#include "features/common/presentation/record_editor.h"

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>

#include <memory>
#include <optional>
#include <tuple>

namespace bervasto {

// The court and case type the cases list is narrowed to; an absent field lets every value through.
struct CaseFilter {
    std::optional<Court> court;
    std::optional<CaseType> caseType;

    // Each as QML reads it: its number, -1 for an absent one.
    int courtNumber() const { return court ? int(*court) : -1; }
    int caseTypeNumber() const { return caseType ? int(*caseType) : -1; }

    bool isEmpty() const { return !court && !caseType; }
    bool operator==(const CaseFilter&) const = default;
};

// The cases whose court and case type match the filter's, in their order.
RowList<LegalCase> applyCaseFilter(const RowList<LegalCase>& cases, const CaseFilter& filter);

// The filter applied, then the cases whose case number, or else subject, holds the trimmed query
// (plain substring, case-sensitive); every filtered case for a blank query.
RowList<LegalCase> visibleCases(const RowList<LegalCase>& cases, const CaseFilter& filter, const QString& query);

// The card's title: "دعوى", "دعوى ١٢" or "دعوى ١٢ لسنة ٥٩" (only an absent year drops the year).
QString caseCardTitle(const LegalCase& legalCase);

// The picker's matches: cases whose title, subject and client name, joined by blanks, hold the
// trimmed query; every case for a blank query. The order is kept.
RowList<LegalCase> pickerMatches(
    const RowList<LegalCase>& cases, const QHash<QString, QString>& clientNames, const QString& query);
// What the picker matches a case by: its title, subject and client name, joined by blanks.
QString pickerSearchText(const LegalCase& legalCase, const QString& clientName);
// Whether a picker search text holds the query, already trimmed (a blank one matches every case).
bool pickerTextMatches(const QString& searchText, const QString& trimmedQuery);

// Client id -> name over the live clients, kept from one list of clients to the next: a list that
// says how it follows the last one changes only the names of the clients it changed.
class ClientNamesKeeper {
public:
    // The names in `clients`; the very index of the last call when no name changed.
    std::shared_ptr<const di::KeyedIndex<QString>> update(const RowList<Client>& clients);

private:
    di::KeyedIndexKeeper<RowList<Client>, QString> names_;
};

// One row of the case picker: the case itself (shared with the live list) and what it is matched
// by; its title and subtitle are read from those, for the rows on show only.
struct PickerRow {
    std::shared_ptr<const LegalCase> legalCase;
    QString searchText; // pickerSearchText(): the title, the subject and the client's name
    qsizetype titleLength = 0;
    qsizetype nameLength = 0;
    bool named = false; // the case's client is a live client

    const QString& caseId() const { return legalCase->id; }
    QString title() const { return searchText.left(titleLength); }
    // The court, then " • " and the client's name when the case has a live client.
    QString subtitle() const;
    friend bool operator==(const PickerRow& a, const PickerRow& b)
    {
        return a.caseId() == b.caseId() && a.legalCase->court == b.legalCase->court && a.named == b.named
            && a.titleLength == b.titleLength && a.nameLength == b.nameLength && a.searchText == b.searchText;
    }
};

// The picker's rows over the live cases and clients, in the cases' order, kept from one pair of
// lists to the next: a row is made again only for a case that changed or whose client's name did.
class PickerRowsKeeper {
public:
    RowList<PickerRow> update(const RowList<LegalCase>& cases, const RowList<Client>& clients);

private:
    std::shared_ptr<const PickerRow> make(const std::shared_ptr<const LegalCase>& legalCase) const;

    RowList<LegalCase> cases_;
    RowList<Client> clients_;
    RowList<PickerRow> rows_;
    QHash<QString, QString> names_;
};

// The cases list's query: "" at start, the search field's raw text at every change.
class CasesSearch : public bervasto::di::Notifier<QString> {
public:
    QString build(di::Ref) override { return {}; }
    void set(QString query) { setState(std::move(query)); }
    static auto operations() { return std::tuple { di::op("set", &CasesSearch::set) }; }
};

// The cases list's filter; the filter sheet sets it chip by chip.
class CasesFilterController : public bervasto::di::Notifier<CaseFilter> {
public:
    CaseFilter build(di::Ref) override { return {}; }
    void clear() { setState({}); }
    void setFilter(CaseFilter filter) { setState(filter); }
    // A number that names no court (or type), -1 among them, removes it.
    void setCourt(int court)
    {
        CaseFilter next = state();
        next.court = enumFromInt<Court>(court);
        setState(next);
    }
    void setCaseType(int caseType)
    {
        CaseFilter next = state();
        next.caseType = enumFromInt<CaseType>(caseType);
        setState(next);
    }
    static auto operations()
    {
        return std::tuple { di::op("clear", &CasesFilterController::clear),
            di::op("setCourt", &CasesFilterController::setCourt),
            di::op("setCaseType", &CasesFilterController::setCaseType) };
    }
};

extern const di::NotifierProvider<CasesSearch> casesSearchProvider;
extern const di::NotifierProvider<CasesFilterController> casesFilterProvider;
// The live cases through the filter and the query; a new query or filter starts a new query.
extern const di::StreamProvider<RowList<LegalCase>> visibleCasesProvider;

} // namespace bervasto

Q_DECLARE_METATYPE(bervasto::CaseFilter)
