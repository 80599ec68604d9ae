#pragma once

#include "features/cases/domain/legal_case.h"

#include <QHash>
#include <QList>
#include <QString>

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
QHash<QString, int> caseCounts(const QList<LegalCase>& cases);

} // namespace bervasto
