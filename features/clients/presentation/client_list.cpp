/*
 * Derives what a client card shows: a stable avatar colour and initial from the name, and an
 * Arabic label for how many live cases the client has. caseCounts tallies cases per client id in
 * one pass. CaseCountsKeeper hands that same tally to a keyed index keeper, so a later list moves
 * only the counts of the cases that changed.
 */
#include "features/clients/presentation/client_list.h"

#include "core/util/formats.h"

#include <array>

namespace bervasto {

quint32 nameHash(const QString& text)
{
    quint32 h = 0;
    for (const QChar unit : text) {
        h += unit.unicode();
        h += h << 10;
        h ^= h >> 6;
    }
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    // The top two bits are cleared and 0 then becomes 1, so the result lies in 1..0x3FFFFFFF.
    h &= 0x3FFFFFFFu;
    return h == 0 ? 1 : h;
}

quint32 avatarColor(const QString& name)
{
    static constexpr std::array<quint32, 6> palette { 0xFF1B4D8F, 0xFF2E7D32, 0xFF6A4FB3, 0xFF00695C, 0xFFAD1457,
        0xFFE08A00 };
    // Example: a hash of 7 gives 7 % 6 = 1, the second colour; the same name always gets the same
    // colour.
    return palette[nameHash(name) % palette.size()];
}

QString initialOf(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("؟");
    return QString(trimmed.at(0));
}

QString casesLabel(int count)
{
    // Counts 0, 1 and 2 have their own wording; every other count, negative ones included, takes
    // the number written by arabicNumber followed by the plural word.
    switch (count) {
    case 0: return QStringLiteral("لا توجد دعاوى");
    case 1: return QStringLiteral("دعوى واحدة");
    case 2: return QStringLiteral("دعويان");
    default: return arabicNumber(count) + QStringLiteral(" دعاوى");
    }
}

QHash<QString, int> caseCounts(const RowList<LegalCase>& cases)
{
    QHash<QString, int> counts;
    for (const LegalCase& c : cases)
        if (c.clientId)
            ++counts[*c.clientId];
    return counts;
}

std::shared_ptr<const di::KeyedIndex<int>> CaseCountsKeeper::update(const RowList<LegalCase>& cases)
{
    using Changes = di::KeyedIndex<int>::Changes;
    const auto adjust = [](Changes& changes, const di::KeyedIndex<int>& counts, const LegalCase& c, int by) {
        if (!c.clientId)
            return;
        const auto changed = changes.constFind(*c.clientId);
        // A client already touched in this round continues from its pending count, otherwise from
        // the index. Example: a count of 3 with one case removed and one added in the same round
        // goes 3, 2, 3. A result of 0 or less removes the client's entry.
        const int count = (changed != changes.cend() ? changed->value_or(0) : counts.value(*c.clientId, 0)) + by;
        changes.insert(*c.clientId, count > 0 ? std::optional<int>(count) : std::nullopt);
    };
    return counts_.update(
        cases, caseCounts,
        [&](Changes& changes, const di::KeyedIndex<int>& counts, const LegalCase& c) {
            // The first per-case callback takes a case off its client's count, and the second adds
            // one.
            adjust(changes, counts, c, -1);
        },
        [&](Changes& changes, const di::KeyedIndex<int>& counts, const LegalCase& c) {
            adjust(changes, counts, c, 1);
        });
}

} // namespace bervasto
