#include "features/cases/domain/legal_case.h"

#include "core/util/formats.h"
#include "core/util/uuid.h"

namespace bervasto {

LegalCase LegalCase::create()
{
    return LegalCase {
        .id = newUuid(),
        .court = Court::firstInstance,
        .caseType = CaseType::civilFull,
        .clientRole = ClientRole::plaintiff,
        .status = CaseStatus::underReview,
        .isStarred = false,
    };
}

QString LegalCase::displayTitle() const
{
    QString title = QStringLiteral("دعوى");
    if (!caseNumber || caseNumber->isEmpty())
        return title;
    title += u' ' + toArabicDigits(*caseNumber);
    if (year && !year->isEmpty())
        title += QStringLiteral(" لسنة ") + toArabicDigits(*year);
    return title;
}

QString label(Court court)
{
    switch (court) {
    case Court::partial: return QStringLiteral("محكمة جزئية");
    case Court::firstInstance: return QStringLiteral("محكمة ابتدائية");
    case Court::appeal: return QStringLiteral("محكمة استئناف");
    case Court::cassation: return QStringLiteral("محكمة النقض");
    case Court::stateCouncil: return QStringLiteral("مجلس الدولة");
    case Court::family: return QStringLiteral("محكمة الأسرة");
    case Court::economic: return QStringLiteral("المحكمة الاقتصادية");
    }
    return {};
}

QString label(CaseType caseType)
{
    switch (caseType) {
    case CaseType::civilFull: return QStringLiteral("مدني كلي");
    case CaseType::civilFullGov: return QStringLiteral("مدني كلي حكومي");
    case CaseType::civilPartial: return QStringLiteral("مدني جزئي");
    case CaseType::civilPartialGov: return QStringLiteral("مدني جزئي حكومي");
    case CaseType::civilAppealed: return QStringLiteral("مدني مستأنف");
    case CaseType::rentals: return QStringLiteral("إيجارات");
    case CaseType::misdemeanors: return QStringLiteral("جنح");
    case CaseType::misdemeanorsAppealed: return QStringLiteral("جنح مستأنف");
    case CaseType::urgent: return QStringLiteral("مستعجل");
    case CaseType::execution: return QStringLiteral("تنفيذ");
    case CaseType::executionDisputes: return QStringLiteral("إشكالات");
    case CaseType::signatureAuth: return QStringLiteral("صحة توقيع");
    case CaseType::commercial: return QStringLiteral("تجاري");
    case CaseType::personalStatus: return QStringLiteral("أحوال شخصية");
    case CaseType::administrative: return QStringLiteral("إداري");
    case CaseType::labor: return QStringLiteral("عمالي");
    case CaseType::economic: return QStringLiteral("اقتصادي");
    case CaseType::civil: return QStringLiteral("مدني");
    case CaseType::criminal: return QStringLiteral("جنائي");
    }
    return {};
}

QString label(ClientRole role)
{
    switch (role) {
    case ClientRole::plaintiff: return QStringLiteral("مدعي");
    case ClientRole::defendant: return QStringLiteral("مدعى عليه");
    case ClientRole::appellant: return QStringLiteral("مستأنف");
    case ClientRole::appellee: return QStringLiteral("مستأنف ضده");
    case ClientRole::cassationAppellant: return QStringLiteral("طاعن");
    case ClientRole::cassationAppellee: return QStringLiteral("مطعون ضده");
    }
    return {};
}

QString label(CaseStatus status)
{
    switch (status) {
    case CaseStatus::underReview: return QStringLiteral("قيد النظر");
    case CaseStatus::judged: return QStringLiteral("محكوم");
    case CaseStatus::appealed: return QStringLiteral("مستأنف");
    case CaseStatus::closed: return QStringLiteral("منتهية");
    case CaseStatus::struck: return QStringLiteral("مشطوبة");
    }
    return {};
}

quint32 statusColor(CaseStatus status)
{
    switch (status) {
    case CaseStatus::underReview: return 0xFFE08A00;
    case CaseStatus::judged: return 0xFF2E7D32;
    case CaseStatus::appealed: return 0xFF6A4FB3;
    case CaseStatus::closed: return 0xFF607D8B;
    case CaseStatus::struck: return 0xFFC62828;
    }
    return 0;
}

} // namespace bervasto
