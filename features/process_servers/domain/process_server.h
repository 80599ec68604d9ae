#pragma once

#include "features/common/domain/record.h"

#include <QString>

namespace bervasto {

// One process server of the office's register, linked to no case and no client: the court and
// area served, and the paper handed over with its delivery day (local midnight). No screen shows
// or edits `phone`, `fee` (Egyptian pounds) or `isStarred`: every store carries them over.
struct ProcessServer {
    BERVASTO_TABLE_RECORD(ProcessServer, BERVASTO_COLUMNS_PROCESS_SERVERS)

    // A fresh id, the given name, not starred, nothing else (no court).
    static ProcessServer create(QString name);
};

} // namespace bervasto
