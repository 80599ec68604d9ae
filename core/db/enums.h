#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <string_view>

namespace bervasto {

// The stored enums. Each is declared once as a list of value names; the C++ enum, the value order
// and the name conversions all come from that list. Values are stored by name, never by index.
// The value lists keep their own line breaks.
// clang-format off
#define BERVASTO_ENUM_COURT(X) X(partial) X(firstInstance) X(appeal) X(cassation) X(stateCouncil) X(family) X(economic)
#define BERVASTO_ENUM_CASE_TYPE(X)                                                                             \
    X(civilFull) X(civilFullGov) X(civilPartial) X(civilPartialGov) X(civilAppealed) X(rentals) X(misdemeanors) \
        X(misdemeanorsAppealed) X(urgent) X(execution) X(executionDisputes) X(signatureAuth) X(commercial)      \
            X(personalStatus) X(administrative) X(labor) X(economic) X(civil) X(criminal)
#define BERVASTO_ENUM_CLIENT_ROLE(X) \
    X(plaintiff) X(defendant) X(appellant) X(appellee) X(cassationAppellant) X(cassationAppellee)
#define BERVASTO_ENUM_CASE_STATUS(X) X(underReview) X(judged) X(appealed) X(closed) X(struck)
#define BERVASTO_ENUM_CLIENT_TYPE(X) X(individual) X(company)
#define BERVASTO_ENUM_SESSION_DECISION(X) X(none) X(adjourned) X(judgment) X(reserved) X(struck) X(joined)
#define BERVASTO_ENUM_TASK_PRIORITY(X) X(low) X(normal) X(high)
#define BERVASTO_ENUM_EXPENSE_CATEGORY(X) \
    X(courtFees) X(expert) X(transport) X(announcement) X(stampDuty) X(other)
#define BERVASTO_ENUM_POA_TYPE(X) X(general) X(special)
#define BERVASTO_ENUM_REPORT_TYPE(X) X(administrative) X(misdemeanor) X(violations) X(incidents)
#define BERVASTO_ENUM_REPORT_ROLE(X) X(complainant) X(respondent) X(defendant) X(victim)
#define BERVASTO_ENUM_REPORT_STATUS(X) X(filed) X(underInvestigation) X(grievance)
#define BERVASTO_ENUM_COMPANY_FORM(X)                                                                     \
    X(jointStock) X(limitedByShares) X(llc) X(generalPartnership) X(simplePartnership) X(onePerson) \
        X(soleProprietorship)
#define BERVASTO_ENUM_COMPANY_DOC_KIND(X)                                                                  \
    X(commercialRegister) X(taxCard) X(companyContract) X(incorporationDecision)                          \
        X(incorporationCertificate) X(articlesOfIncorporation) X(gazettePublication) X(importCard)        \
            X(exportCard) X(syndicateCard) X(trademark)
#define BERVASTO_ENUM_COMPANY_DOC_FIELD(X)                                                                       \
    X(number) X(registrationNumber) X(renewalNumber) X(issuingBody) X(filingCenter) X(court) X(name) X(category) \
        X(date) X(validFrom) X(validTo)

// Every stored enum: C++ name, value list.
#define BERVASTO_STORED_ENUMS(E)                      \
    E(Court, BERVASTO_ENUM_COURT)                     \
    E(CaseType, BERVASTO_ENUM_CASE_TYPE)              \
    E(ClientRole, BERVASTO_ENUM_CLIENT_ROLE)          \
    E(CaseStatus, BERVASTO_ENUM_CASE_STATUS)          \
    E(ClientType, BERVASTO_ENUM_CLIENT_TYPE)          \
    E(SessionDecision, BERVASTO_ENUM_SESSION_DECISION) \
    E(TaskPriority, BERVASTO_ENUM_TASK_PRIORITY)      \
    E(ExpenseCategory, BERVASTO_ENUM_EXPENSE_CATEGORY) \
    E(PoaType, BERVASTO_ENUM_POA_TYPE)                \
    E(ReportType, BERVASTO_ENUM_REPORT_TYPE)          \
    E(ReportRole, BERVASTO_ENUM_REPORT_ROLE)          \
    E(ReportStatus, BERVASTO_ENUM_REPORT_STATUS)      \
    E(CompanyForm, BERVASTO_ENUM_COMPANY_FORM)        \
    E(CompanyDocKind, BERVASTO_ENUM_COMPANY_DOC_KIND) \
    E(CompanyDocField, BERVASTO_ENUM_COMPANY_DOC_FIELD)

// clang-format on

template <typename E> struct EnumTraits; // specialised for every stored enum below

#define BERVASTO_ENUM_VALUE(v) v,
#define BERVASTO_ENUM_NAME(v) std::string_view(#v),
#define BERVASTO_ENUM_QUALIFIED(v) Type::v,
#define BERVASTO_DECLARE_ENUM(Name, VALUES)                                                                            \
    enum class Name { VALUES(BERVASTO_ENUM_VALUE) };                                                                   \
    template <> struct EnumTraits<Name> {                                                                              \
        using Type = Name;                                                                                             \
        static constexpr std::string_view typeName = #Name;                                                            \
        static constexpr std::array names = { VALUES(BERVASTO_ENUM_NAME) };                                            \
        static constexpr std::array<Name, names.size()> values = { VALUES(BERVASTO_ENUM_QUALIFIED) };                  \
    };

BERVASTO_STORED_ENUMS(BERVASTO_DECLARE_ENUM)

#undef BERVASTO_DECLARE_ENUM
#undef BERVASTO_ENUM_QUALIFIED
#undef BERVASTO_ENUM_NAME
#undef BERVASTO_ENUM_VALUE

template <typename E>
concept StoredEnum = requires
{
    EnumTraits<E>::names;
};

// All values in declaration order.
template <StoredEnum E> constexpr const auto& enumValues()
{
    return EnumTraits<E>::values;
}

template <StoredEnum E> constexpr int enumIndex(E value)
{
    return static_cast<int>(value);
}

// The stored name, exactly as declared ("firstInstance").
template <StoredEnum E> QString enumName(E value)
{
    const std::string_view name = EnumTraits<E>::names[static_cast<size_t>(value)];
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// The text form used by row and companion text forms ("Court.partial").
template <StoredEnum E> QString enumText(E value)
{
    const std::string_view type = EnumTraits<E>::typeName;
    return QString::fromLatin1(type.data(), static_cast<qsizetype>(type.size())) + u'.' + enumName(value);
}

[[noreturn]] void throwNoEnumValue();

// Exact, case-sensitive lookup of a stored name; throws InvalidArgumentException
// "No enum value with that name" for any other text.
template <StoredEnum E> E enumFromName(QStringView name)
{
    const auto& names = EnumTraits<E>::names;
    for (size_t i = 0; i < names.size(); ++i) {
        if (QLatin1StringView(names[i].data(), static_cast<qsizetype>(names[i].size())) == name)
            return EnumTraits<E>::values[i];
    }
    throwNoEnumValue();
}

// Company paper kinds and the editor fields they show.
bool tracksValidity(CompanyDocKind kind);
QList<CompanyDocField> fields(CompanyDocKind kind);
// The Arabic label of a field on a paper of the given kind.
QString labelFor(CompanyDocField field, CompanyDocKind kind);

} // namespace bervasto
