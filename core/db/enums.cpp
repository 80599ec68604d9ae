#include "core/db/enums.h"

#include "bervasto/base/errors.h"

namespace bervasto {

void throwNoEnumValue()
{
    throw InvalidArgumentException(QStringLiteral("No enum value with that name"));
}

bool tracksValidity(CompanyDocKind kind)
{
    switch (kind) {
    case CompanyDocKind::commercialRegister:
    case CompanyDocKind::taxCard:
    case CompanyDocKind::importCard:
    case CompanyDocKind::exportCard:
    case CompanyDocKind::syndicateCard:
    case CompanyDocKind::trademark: return true;
    case CompanyDocKind::companyContract:
    case CompanyDocKind::incorporationDecision:
    case CompanyDocKind::incorporationCertificate:
    case CompanyDocKind::articlesOfIncorporation:
    case CompanyDocKind::gazettePublication: return false;
    }
    return false;
}

QList<CompanyDocField> fields(CompanyDocKind kind)
{
    using F = CompanyDocField;
    switch (kind) {
    case CompanyDocKind::commercialRegister:
        return { F::number, F::issuingBody, F::filingCenter, F::date, F::renewalNumber, F::validTo };
    case CompanyDocKind::taxCard: return { F::number, F::registrationNumber, F::date, F::validFrom, F::validTo };
    case CompanyDocKind::companyContract: return { F::number, F::court };
    case CompanyDocKind::incorporationDecision:
    case CompanyDocKind::incorporationCertificate:
    case CompanyDocKind::articlesOfIncorporation: return { F::number, F::date, F::issuingBody };
    case CompanyDocKind::gazettePublication: return { F::date };
    case CompanyDocKind::importCard:
    case CompanyDocKind::exportCard:
    case CompanyDocKind::syndicateCard: return { F::number, F::date, F::validFrom, F::validTo };
    case CompanyDocKind::trademark: return { F::name, F::number, F::category, F::date, F::validTo };
    }
    return {};
}

QString labelFor(CompanyDocField field, CompanyDocKind kind)
{
    using K = CompanyDocKind;
    switch (field) {
    case CompanyDocField::number:
        switch (kind) {
        case K::commercialRegister: return QStringLiteral("رقم السجل");
        case K::taxCard: return QStringLiteral("رقم الملف");
        case K::companyContract: return QStringLiteral("رقم الشهر العقاري");
        case K::trademark: return QStringLiteral("رقم التسجيل");
        default: return QStringLiteral("الرقم");
        }
    case CompanyDocField::registrationNumber: return QStringLiteral("رقم التسجيل");
    case CompanyDocField::renewalNumber: return QStringLiteral("رقم التجديد");
    case CompanyDocField::issuingBody:
        return kind == K::commercialRegister ? QStringLiteral("مكتب الإصدار") : QStringLiteral("جهة الإصدار");
    case CompanyDocField::filingCenter: return QStringLiteral("مركز الإيداع");
    case CompanyDocField::court: return QStringLiteral("المحكمة");
    case CompanyDocField::name: return QStringLiteral("اسم العلامة");
    case CompanyDocField::category: return QStringLiteral("الفئة");
    case CompanyDocField::date:
        switch (kind) {
        case K::commercialRegister: return QStringLiteral("تاريخ الإيداع");
        case K::gazettePublication: return QStringLiteral("تاريخ تقديم الطلب");
        case K::trademark: return QStringLiteral("تاريخ التسجيل");
        default: return QStringLiteral("التاريخ");
        }
    case CompanyDocField::validFrom: return QStringLiteral("بداية السريان");
    case CompanyDocField::validTo:
        return kind == K::commercialRegister || kind == K::trademark ? QStringLiteral("تاريخ الانتهاء")
                                                                     : QStringLiteral("نهاية السريان");
    }
    return {};
}

} // namespace bervasto
