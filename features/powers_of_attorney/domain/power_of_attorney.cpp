/*
 * Creates new powers of attorney for a client with the general type, and maps each type to its
 * label.
 */
#include "features/powers_of_attorney/domain/power_of_attorney.h"

#include "core/util/uuid.h"

namespace bervasto {

PowerOfAttorney PowerOfAttorney::create(QString clientId)
{
    return PowerOfAttorney {
        .id = newUuid(),
        .clientId = std::move(clientId),
        .type = PoaType::general,
        .isStarred = false,
    };
}

QString label(PoaType type)
{
    switch (type) {
    case PoaType::general: return QStringLiteral("عام");
    case PoaType::special: return QStringLiteral("خاص");
    }
    // Reached only for a value that neither case names.
    return {};
}

} // namespace bervasto
