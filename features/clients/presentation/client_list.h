#pragma once

#include "core/db/row_list.h"
#include "core/di/keyed_index.h"
#include "features/cases/domain/legal_case.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

namespace bervasto {

// The 30-bit hash of a text over its UTF-16 code units; never 0.
quint32 nameHash(const QString& text);
// The ARGB colour of a client's initial: one of six, by the hash of the stored name.
quint32 avatarColor(const QString& name);
// The first code unit of the trimmed name, "؟" for a blank name.
QString initialOf(const QString& name);
// "لا توجد دعاوى", "دعوى واحدة", "دعويان" or the number and " دعاوى".
QString casesLabel(int count);
// Live cases per client id; cases without a client count for nobody.
QHash<QString, int> caseCounts(const RowList<LegalCase>& cases);

// caseCounts() kept from one list of cases to the next: a list that says how it follows the last
// one changes only the counts of the cases it changed.
class CaseCountsKeeper {
public:
    // The counts over `cases`; the very index of the last call when no count changed.
    std::shared_ptr<const di::KeyedIndex<int>> update(const RowList<LegalCase>& cases);

private:
    di::KeyedIndexKeeper<RowList<LegalCase>, int> counts_;
};

} // namespace bervasto
