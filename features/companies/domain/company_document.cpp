/*
 * Builds a fresh company paper and maps each paper kind to its display title.
 */
#include "features/companies/domain/company_document.h"

#include "core/util/uuid.h"

namespace bervasto {

CompanyDocument CompanyDocument::create(QString clientId, CompanyDocKind kind)
{
    // Only id, client, kind and the starred flag are set; every other field keeps its default
    // value.
    return CompanyDocument {
        .id = newUuid(),
        .clientId = std::move(clientId),
        .kind = kind,
        .isStarred = false,
    };
}

QString label(CompanyDocKind kind)
{
    // With no default case, a kind added later without a title can be caught by the compiler's
    // switch warnings.
    switch (kind) {
    case CompanyDocKind::commercialRegister: return QStringLiteral("السجل التجاري");
    case CompanyDocKind::taxCard: return QStringLiteral("البطاقة الضريبية");
    case CompanyDocKind::companyContract: return QStringLiteral("عقد الشركة");
    case CompanyDocKind::incorporationDecision: return QStringLiteral("قرار التأسيس");
    case CompanyDocKind::incorporationCertificate: return QStringLiteral("شهادة التأسيس");
    case CompanyDocKind::articlesOfIncorporation: return QStringLiteral("عقد التأسيس");
    case CompanyDocKind::gazettePublication: return QStringLiteral("نشر الصحيفة");
    case CompanyDocKind::importCard: return QStringLiteral("البطاقة الاستيرادية");
    case CompanyDocKind::exportCard: return QStringLiteral("بطاقة التصدير");
    case CompanyDocKind::syndicateCard: return QStringLiteral("الكارنيه النقابي");
    case CompanyDocKind::trademark: return QStringLiteral("علامة تجارية");
    }
    // Reached only for a value outside the enumerators, such as one cast from an unknown integer;
    // it gives an empty title.
    return {};
}

} // namespace bervasto
