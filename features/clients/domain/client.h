#pragma once

#include "core/db/enums.h"
#include "features/common/domain/record.h"

#include <QString>

#include <optional>

namespace bervasto {

#define BERVASTO_CLIENT_FIELDS(F)                                                                                      \
    F(QString, id)                                                                                                     \
    F(QString, name)                                                                                                   \
    F(ClientType, type)                                                                                                \
    F(std::optional<QString>, nationalId)                                                                              \
    F(std::optional<QString>, phone) /* as typed: digits are not converted */                                          \
    F(std::optional<QString>, email)                                                                                   \
    F(std::optional<QString>, address)                                                                                 \
    F(std::optional<QString>, notes)                                                                                   \
    F(std::optional<CompanyForm>, companyForm) /* the three company fields: */                                         \
    F(std::optional<QString>, contactPerson) /* stored as given, for either type */                                    \
    F(std::optional<QString>, contactPhone)                                                                            \
    F(bool, isStarred)

// A person or a company for whom the office acts.
struct Client {
    BERVASTO_RECORD(Client, BERVASTO_CLIENT_FIELDS)

    // A fresh id, the name exactly as given, an individual, not starred, nothing else.
    static Client create(QString name);
};

// The Arabic labels the client screens show.
QString label(ClientType type);
QString label(CompanyForm form);

} // namespace bervasto
