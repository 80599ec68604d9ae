#pragma once

#include "core/db/enums.h"
#include "features/common/domain/record.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace bervasto {

#define BERVASTO_POWER_OF_ATTORNEY_FIELDS(F)                                                                           \
    F(QString, id)                                                                                                     \
    F(QString, clientId)                                                                                               \
    F(PoaType, type)                                                                                                   \
    F(std::optional<QString>, number)                                                                                  \
    F(std::optional<QDateTime>, date) /* local midnight of the day; stored as whole seconds */                         \
    F(std::optional<QString>, notaryOffice)                                                                            \
    F(std::optional<QString>, caseId) /* set by no screen: carried through every edit */                               \
    F(std::optional<QString>, notes)                                                                                   \
    F(bool, isStarred)

// The notarised mandate by which a client authorises the office's lawyer.
struct PowerOfAttorney {
    BERVASTO_RECORD(PowerOfAttorney, BERVASTO_POWER_OF_ATTORNEY_FIELDS)

    // A fresh id, the given client, general, not starred, nothing else.
    static PowerOfAttorney create(QString clientId);
};

QString label(PoaType type);

} // namespace bervasto
