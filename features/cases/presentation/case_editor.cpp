#include "features/cases/presentation/case_editor.h"

#include "core/db/enums.h"
#include "core/di/async_value.h"
#include "features/cases/application/cases_controller.h"
#include "features/cases/application/cases_providers.h"

#include <QVariantMap>

namespace bervasto {

namespace {

std::optional<QString> nullify(const QString& text)
{
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

template <typename E> QVariantList optionsOf(const QList<E>& values)
{
    QVariantList out;
    for (E value : values)
        out.append(QVariantMap { { QStringLiteral("value"), int(value) }, { QStringLiteral("label"), label(value) } });
    return out;
}

template <typename E> QList<E> allOf()
{
    QList<E> out;
    for (E value : enumValues<E>())
        out.append(value);
    return out;
}

} // namespace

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
    out.fileNumber = nullify(form.fileNumber);
    out.caseNumber = nullify(form.caseNumber);
    out.year = nullify(form.year);
    out.circuit = nullify(form.circuit);
    out.subject = nullify(form.subject);
    out.opponentName = nullify(form.opponentName);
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

CaseEditor::CaseEditor(di::ProviderContainer& container, QObject* parent)
    : QObject(parent)
    , container_(container)
{
}

CaseEditor::~CaseEditor() = default;

QVariantList CaseEditor::caseTypeOptions() const
{
    return optionsOf(caseTypeChoices(form_.caseType));
}
QVariantList CaseEditor::courtOptions() const
{
    return optionsOf(allOf<Court>());
}
QVariantList CaseEditor::clientRoleOptions() const
{
    return optionsOf(allOf<ClientRole>());
}
QVariantList CaseEditor::statusOptions() const
{
    return optionsOf(allOf<CaseStatus>());
}

void CaseEditor::open(const QString& id)
{
    openRecord(id);
}

void CaseEditor::save()
{
    if (canSave())
        startStore();
}

QCoro::Task<std::optional<LegalCase>> CaseEditor::readRecord(QString id)
{
    return readForEditing<LegalCase>(container_, casesRepositoryProvider, std::move(id));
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
    return storeFromEditor(container_, casesControllerProvider, caseByIdProvider, std::move(record));
}

void CaseEditor::afterStore(bool wasNew, const LegalCase&)
{
    emit stateChanged();
    emit saved(wasNew);
}

} // namespace bervasto
