#pragma once

#include "features/common/domain/record.h"

#include <QString>

#include <optional>

namespace bervasto {

// A person or a company for whom the office acts. Phones are kept as typed (digits are not
// converted); the three company fields are stored as given, for either type.
struct Client {
    BERVASTO_TABLE_RECORD(Client, BERVASTO_COLUMNS_CLIENTS)

    // A fresh id, the name exactly as given, an individual, not starred, nothing else.
    static Client create(QString name);
};

// The Arabic labels the client screens show.
QString label(ClientType type);
QString label(CompanyForm form);

} // namespace bervasto
