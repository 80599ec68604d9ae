#include "bervasto/base/errors.h"
#include "core/db/enums.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace bervasto {
namespace {

template <StoredEnum E> QStringList namesOf()
{
    QStringList names;
    for (E value : enumValues<E>())
        names << enumName(value);
    return names;
}

QStringList split(const char* names)
{
    return QString::fromLatin1(names).split(u' ');
}

TEST(StoredEnumsTest, ValueNamesInDeclarationOrder)
{
    const std::pair<QStringList, const char*> cases[] = {
        { namesOf<Court>(), "partial firstInstance appeal cassation stateCouncil family economic" },
        { namesOf<CaseType>(),
            "civilFull civilFullGov civilPartial civilPartialGov civilAppealed rentals misdemeanors "
            "misdemeanorsAppealed "
            "urgent execution executionDisputes signatureAuth commercial personalStatus administrative labor economic "
            "civil criminal" },
        { namesOf<ClientRole>(), "plaintiff defendant appellant appellee cassationAppellant cassationAppellee" },
        { namesOf<CaseStatus>(), "underReview judged appealed closed struck" },
        { namesOf<ClientType>(), "individual company" },
        { namesOf<SessionDecision>(), "none adjourned judgment reserved struck joined" },
        { namesOf<TaskPriority>(), "low normal high" },
        { namesOf<ExpenseCategory>(), "courtFees expert transport announcement stampDuty other" },
        { namesOf<PoaType>(), "general special" },
        { namesOf<ReportType>(), "administrative misdemeanor violations incidents" },
        { namesOf<ReportRole>(), "complainant respondent defendant victim" },
        { namesOf<ReportStatus>(), "filed underInvestigation grievance" },
        { namesOf<CompanyForm>(),
            "jointStock limitedByShares llc generalPartnership simplePartnership onePerson soleProprietorship" },
        { namesOf<CompanyDocKind>(),
            "commercialRegister taxCard companyContract incorporationDecision incorporationCertificate "
            "articlesOfIncorporation gazettePublication importCard exportCard syndicateCard trademark" },
        { namesOf<CompanyDocField>(),
            "number registrationNumber renewalNumber issuingBody filingCenter court name category date validFrom "
            "validTo" },
    };
    const int counts[] = { 7, 19, 6, 5, 2, 6, 3, 6, 2, 4, 4, 3, 7, 11, 11 };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].first, split(cases[i].second));
        EXPECT_EQ(cases[i].first.size(), counts[i]);
    }
}

template <StoredEnum E> void expectRoundTrip()
{
    int index = 0;
    for (E value : enumValues<E>()) {
        EXPECT_EQ(enumIndex(value), index++);
        EXPECT_EQ(enumFromName<E>(enumName(value)), value);
    }
}

TEST(StoredEnumsTest, NamesConvertBothWays)
{
    expectRoundTrip<Court>();
    expectRoundTrip<CaseType>();
    expectRoundTrip<ClientRole>();
    expectRoundTrip<CaseStatus>();
    expectRoundTrip<ClientType>();
    expectRoundTrip<SessionDecision>();
    expectRoundTrip<TaskPriority>();
    expectRoundTrip<ExpenseCategory>();
    expectRoundTrip<PoaType>();
    expectRoundTrip<ReportType>();
    expectRoundTrip<ReportRole>();
    expectRoundTrip<ReportStatus>();
    expectRoundTrip<CompanyForm>();
    expectRoundTrip<CompanyDocKind>();
    expectRoundTrip<CompanyDocField>();
    EXPECT_EQ(enumText(Court::partial), QStringLiteral("Court.partial"));
    EXPECT_EQ(enumText(ReportStatus::underInvestigation), QStringLiteral("ReportStatus.underInvestigation"));
}

TEST(StoredEnumsTest, UnknownNamesAreRefused)
{
    // Exact and case-sensitive; never an index, never a label, never padded.
    const char16_t* bad[]
        = { u"Partial", u"PARTIAL", u"partial ", u" partial", u"0", u"", u"firstinstance", u"Court.partial" };
    for (const char16_t* name : bad) {
        try {
            enumFromName<Court>(QStringView(name));
            ADD_FAILURE() << "accepted " << QString::fromUtf16(name).toStdString();
        } catch (const InvalidArgumentException& e) {
            EXPECT_EQ(e.message(), QStringLiteral("No enum value with that name"));
        }
    }
    EXPECT_THROW(enumFromName<CompanyForm>(u"LLC"), InvalidArgumentException);
    EXPECT_EQ(enumFromName<CompanyForm>(u"llc"), CompanyForm::llc);
}

TEST(CompanyDocKindTest, TracksValidity)
{
    QStringList tracking;
    for (CompanyDocKind kind : enumValues<CompanyDocKind>()) {
        if (tracksValidity(kind))
            tracking << enumName(kind);
    }
    EXPECT_EQ(tracking, split("commercialRegister taxCard importCard exportCard syndicateCard trademark"));
}

TEST(CompanyDocKindTest, FieldsInEditorOrder)
{
    const std::pair<CompanyDocKind, const char*> cases[] = {
        { CompanyDocKind::commercialRegister, "number issuingBody filingCenter date renewalNumber validTo" },
        { CompanyDocKind::taxCard, "number registrationNumber date validFrom validTo" },
        { CompanyDocKind::companyContract, "number court" },
        { CompanyDocKind::incorporationDecision, "number date issuingBody" },
        { CompanyDocKind::incorporationCertificate, "number date issuingBody" },
        { CompanyDocKind::articlesOfIncorporation, "number date issuingBody" },
        { CompanyDocKind::gazettePublication, "date" },
        { CompanyDocKind::importCard, "number date validFrom validTo" },
        { CompanyDocKind::exportCard, "number date validFrom validTo" },
        { CompanyDocKind::syndicateCard, "number date validFrom validTo" },
        { CompanyDocKind::trademark, "name number category date validTo" },
    };
    ASSERT_EQ(std::size(cases), enumValues<CompanyDocKind>().size());
    for (const auto& [kind, expected] : cases) {
        QStringList names;
        for (CompanyDocField field : fields(kind))
            names << enumName(field);
        EXPECT_EQ(names, split(expected)) << enumName(kind).toStdString();
    }
}

TEST(CompanyDocFieldTest, LabelsPerKind)
{
    using F = CompanyDocField;
    using K = CompanyDocKind;
    struct Case {
        F field;
        K kind;
        const char* label;
    };
    const Case cases[] = {
        { F::number, K::commercialRegister, "رقم السجل" },
        { F::number, K::taxCard, "رقم الملف" },
        { F::number, K::companyContract, "رقم الشهر العقاري" },
        { F::number, K::trademark, "رقم التسجيل" },
        { F::number, K::importCard, "الرقم" },
        { F::number, K::incorporationDecision, "الرقم" },
        { F::registrationNumber, K::taxCard, "رقم التسجيل" },
        { F::renewalNumber, K::commercialRegister, "رقم التجديد" },
        { F::issuingBody, K::commercialRegister, "مكتب الإصدار" },
        { F::issuingBody, K::incorporationCertificate, "جهة الإصدار" },
        { F::filingCenter, K::commercialRegister, "مركز الإيداع" },
        { F::court, K::companyContract, "المحكمة" },
        { F::name, K::trademark, "اسم العلامة" },
        { F::category, K::trademark, "الفئة" },
        { F::date, K::commercialRegister, "تاريخ الإيداع" },
        { F::date, K::gazettePublication, "تاريخ تقديم الطلب" },
        { F::date, K::trademark, "تاريخ التسجيل" },
        { F::date, K::taxCard, "التاريخ" },
        { F::validFrom, K::taxCard, "بداية السريان" },
        { F::validTo, K::commercialRegister, "تاريخ الانتهاء" },
        { F::validTo, K::trademark, "تاريخ الانتهاء" },
        { F::validTo, K::taxCard, "نهاية السريان" },
        { F::validTo, K::exportCard, "نهاية السريان" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(labelFor(c.field, c.kind), QString::fromUtf8(c.label))
            << enumName(c.field).toStdString() << " for " << enumName(c.kind).toStdString();
    }
}

} // namespace
} // namespace bervasto
