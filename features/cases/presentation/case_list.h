#pragma once

#include "core/di/container.h"
#include "features/cases/domain/legal_case.h"
#include "features/common/presentation/record_editor.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <tuple>

namespace bervasto {

// The court and case type the cases list is narrowed to; an absent field lets every value through.
struct CaseFilter {
    std::optional<Court> court;
    std::optional<CaseType> caseType;

    bool isEmpty() const { return !court && !caseType; }
    bool operator==(const CaseFilter&) const = default;
};

// The cases whose court and case type match the filter's, in their order.
QList<LegalCase> applyCaseFilter(const QList<LegalCase>& cases, const CaseFilter& filter);

// The filter applied, then the cases whose case number, or else subject, holds the trimmed query
// (plain substring, case-sensitive); every filtered case for a blank query.
QList<LegalCase> visibleCases(const QList<LegalCase>& cases, const CaseFilter& filter, const QString& query);

// The card's title: "دعوى", "دعوى ١٢" or "دعوى ١٢ لسنة ٥٩" (only an absent year drops the year).
QString caseCardTitle(const LegalCase& legalCase);

// The picker's matches: cases whose title, subject and client name, joined by blanks, hold the
// trimmed query; every case for a blank query. The order is kept.
QList<LegalCase> pickerMatches(
    const QList<LegalCase>& cases, const QHash<QString, QString>& clientNames, const QString& query);
// What the picker matches a case by: its title, subject and client name, joined by blanks.
QString pickerSearchText(const LegalCase& legalCase, const QString& clientName);
// Whether a picker search text holds the query, already trimmed (a blank one matches every case).
bool pickerTextMatches(const QString& searchText, const QString& trimmedQuery);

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
extern const di::StreamProvider<QList<LegalCase>> visibleCasesProvider;

} // namespace bervasto
