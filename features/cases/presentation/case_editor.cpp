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
        .court = c.court,
        .caseType = c.caseType,
        .clientRole = c.clientRole,
        .status = c.status,
        .clientId = c.clientId,
    };
}

LegalCase caseToStore(const std::optional<LegalCase>& loaded, const CaseForm& form)
{
    const LegalCase base = loaded ? *loaded : LegalCase::create();
    LegalCase out = base;
    out.court = form.court;
    out.caseType = form.caseType;
    out.clientRole = form.clientRole;
    out.status = form.status;
    out.fileNumber = trimmedOrAbsent(form.fileNumber);
    out.caseNumber = trimmedOrAbsent(form.caseNumber);
    out.year = trimmedOrAbsent(form.year);
    out.circuit = trimmedOrAbsent(form.circuit);
    out.subject = trimmedOrAbsent(form.subject);
    out.opponentName = trimmedOrAbsent(form.opponentName);
    out.clientId = form.clientId;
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
    return enumOptions(caseTypeChoices(form_.caseType));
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

QCoro::Task<std::optional<LegalCase>> CaseEditor::readRecord(QString id)
{
    return readForEditing<LegalCase>(container(), casesRepositoryProvider, std::move(id));
}

CaseForm CaseEditor::formOf(const LegalCase& record)
{
    return caseFormOf(record);
}

LegalCase CaseEditor::recordToStore() const
{
    return caseToStore(loaded_, form_);
}

QCoro::Task<void> CaseEditor::writeRecord(LegalCase record)
{
    return storeFromEditor(container(), casesControllerProvider, caseByIdProvider, std::move(record));
}

} // namespace bervasto

#include "moc_case_editor.cpp"
