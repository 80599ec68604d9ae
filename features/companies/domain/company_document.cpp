#include "features/companies/domain/company_document.h"

#include "core/util/uuid.h"

namespace bervasto {

CompanyDocument CompanyDocument::create(QString clientId, CompanyDocKind kind)
{
    return CompanyDocument {
        .id = newUuid(),
        .clientId = std::move(clientId),
        .kind = kind,
        .isStarred = false,
    };
}

} // namespace bervasto
