#pragma once

#include "features/common/domain/record.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace bervasto {

// The notarised mandate by which a client authorises the office's lawyer. `date` is the local
// midnight of its day; `caseId` is set by no screen and carried through every edit.
struct PowerOfAttorney {
    BERVASTO_TABLE_RECORD(PowerOfAttorney, BERVASTO_COLUMNS_POWERS_OF_ATTORNEY)

    // A fresh id, the given client, general, not starred, nothing else.
    static PowerOfAttorney create(QString clientId);
};

QString label(PoaType type);

} // namespace bervasto
