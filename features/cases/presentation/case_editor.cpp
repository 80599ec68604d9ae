#include "features/cases/presentation/case_editor.h"

#include "core/db/enums.h"
#include "core/di/async_value.h"
#include "features/cases/application/cases_controller.h"
#include "features/cases/application/cases_providers.h"

#include <QVariantMap>

namespace bervasto {

CaseForm caseFormOf(const LegalCase& c)
{
    return CaseForm {
        .fileNumber = c.fileNumber.value_or(QString()),
        .caseNumber = c.caseNumber.value_or(QString()),
        .year = c.year.value_or(QString()),
        .circuit = c.circuit.value_or(QString()),
        .subject = c.subject.value_or(QString()),
        .opponentName = c.opponentName.value_or(QString()),
        .court = int(c.court),
        .caseType = int(c.caseType),
        .clientRole = int(c.clientRole),
        .status = int(c.status),
        .clientId = c.clientId.value_or(QString()),
    };
}

LegalCase caseToStore(const std::optional<LegalCase>& loaded, const CaseForm& form)
{
    const LegalCase base = loaded ? *loaded : LegalCase::create();
    LegalCase out = base;
    out.court = Court(form.court);
    out.caseType = CaseType(form.caseType);
    out.clientRole = ClientRole(form.clientRole);
    out.status = CaseStatus(form.status);
    out.fileNumber = trimmedOrAbsent(form.fileNumber);
    out.caseNumber = trimmedOrAbsent(form.caseNumber);
    out.year = trimmedOrAbsent(form.year);
    out.circuit = trimmedOrAbsent(form.circuit);
    out.subject = trimmedOrAbsent(form.subject);
    out.opponentName = trimmedOrAbsent(form.opponentName);
    // "" is no client; a stored "" stays as it was.
    if (!form.clientId.isEmpty())
        out.clientId = form.clientId;
    else if (base.clientId != QString())
        out.clientId = std::nullopt;
    return out;
}

QList<CaseType> caseTypeChoices(CaseType chosen)
{
    QList<CaseType> out;
    for (CaseType type : enumValues<CaseType>())
        if (type != CaseType::civil && type != CaseType::criminal)
            out.append(type);
    if (chosen == CaseType::civil || chosen == CaseType::criminal)
        out.append(chosen);
    return out;
}

CaseEditor::CaseEditor(QObject* parent)
    : RecordEditorFlow(parent)
{
}

CaseEditor::CaseEditor(di::ProviderContainer& container, QObject* parent)
    : RecordEditorFlow(container, parent)
{
}

QVariantList CaseEditor::caseTypeOptions() const
{
    return enumOptions(caseTypeChoices(CaseType(form_.caseType)));
}
QVariantList CaseEditor::courtOptions() const
{
    return enumOptions<Court>();
}
QVariantList CaseEditor::clientRoleOptions() const
{
    return enumOptions<ClientRole>();
}
QVariantList CaseEditor::statusOptions() const
{
    return enumOptions<CaseStatus>();
}

CaseForm CaseEditor::accepted(CaseForm next) const
{
    next.court = namedOr<Court>(next.court, form_.court);
    next.caseType = namedOr<CaseType>(next.caseType, form_.caseType);
    next.clientRole = namedOr<ClientRole>(next.clientRole, form_.clientRole);
    next.status = namedOr<CaseStatus>(next.status, form_.status);
    return next;
}

const RecordEditing<LegalCase, CaseForm> CaseEditor::editing {
    .read = readingThrough<LegalCase>(casesRepositoryProvider),
    .write = storingThrough(casesControllerProvider, caseByIdProvider),
    .formOf = caseFormOf,
    .toStore = caseToStore,
};

} // namespace bervasto

#include "moc_case_editor.cpp"
