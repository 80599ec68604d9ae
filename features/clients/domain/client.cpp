/*
 * Creates a new individual client with a fresh id, and gives the Arabic labels shown for client
 * types and company forms.
 */
#include "features/clients/domain/client.h"

#include "core/util/uuid.h"

namespace bervasto {

Client Client::create(QString name)
{
    return Client {
        .id = newUuid(),
        .name = std::move(name),
        .type = ClientType::individual,
        .isStarred = false,
    };
}

QString label(ClientType type)
{
    switch (type) {
    case ClientType::individual: return QStringLiteral("فرد");
    case ClientType::company: return QStringLiteral("شركة");
    }
    // Reached only for a value outside the listed members, for example one read from a number; it
    // then gives an empty label.
    return {};
}

QString label(CompanyForm form)
{
    switch (form) {
    case CompanyForm::jointStock: return QStringLiteral("مساهمة");
    case CompanyForm::limitedByShares: return QStringLiteral("توصية بالأسهم");
    case CompanyForm::llc: return QStringLiteral("ذات مسؤولية محدودة");
    case CompanyForm::generalPartnership: return QStringLiteral("تضامن");
    case CompanyForm::simplePartnership: return QStringLiteral("توصية بسيطة");
    case CompanyForm::onePerson: return QStringLiteral("شخص واحد");
    case CompanyForm::soleProprietorship: return QStringLiteral("منشأة فردية");
    }
    // As above: an unlisted form gets an empty label.
    return {};
}

} // namespace bervasto
