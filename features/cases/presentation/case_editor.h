#pragma once

#include "core/di/container.h"
#include "features/cases/domain/legal_case.h"
#include "features/common/presentation/record_editor.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace bervasto {

// What the case form holds: six texts as typed, four choices (stored enums as their whole numbers)
// and the chosen client ("" for none).
struct CaseForm {
    Q_GADGET
    QML_VALUE_TYPE(caseForm)
    Q_PROPERTY(QString fileNumber MEMBER fileNumber)
    Q_PROPERTY(QString caseNumber MEMBER caseNumber)
    Q_PROPERTY(QString year MEMBER year)
    Q_PROPERTY(QString circuit MEMBER circuit)
    Q_PROPERTY(QString subject MEMBER subject)
    Q_PROPERTY(QString opponentName MEMBER opponentName)
    Q_PROPERTY(int court MEMBER court)
    Q_PROPERTY(int caseType MEMBER caseType)
    Q_PROPERTY(int clientRole MEMBER clientRole)
    Q_PROPERTY(int status MEMBER status)
    Q_PROPERTY(QString clientId MEMBER clientId)

public:
    QString fileNumber;
    QString caseNumber;
    QString year;
    QString circuit;
    QString subject;
    QString opponentName;
    int court = int(Court::firstInstance);
    int caseType = int(CaseType::civilFull);
    int clientRole = int(ClientRole::plaintiff);
    int status = int(CaseStatus::underReview);
    QString clientId;

    bool operator==(const CaseForm&) const = default;
};

// The form filled from a stored case (an absent text as "").
CaseForm caseFormOf(const LegalCase& legalCase);

// The record a save stores: the loaded case (or a fresh one) with the form's values, texts trimmed
// and blank ones absent; the opponent's role, the fee and the star stay the base's.
LegalCase caseToStore(const std::optional<LegalCase>& loaded, const CaseForm& form);

// The case types the form offers: the seventeen current ones, and the chosen one at the end when
// it is one of the two older types.
QList<CaseType> caseTypeChoices(CaseType chosen);

// The case editor behind the case form: loads the case once, keeps the form, stores it. In QML,
// `CaseEditor { recordId: ... }`.
class CaseEditor : public BERVASTO_RECORD_EDITOR(CaseEditor, LegalCase, CaseForm) {
    Q_OBJECT
    QML_ELEMENT
    // A number that names no value of its enum leaves that field as it was.
    Q_PROPERTY(bervasto::CaseForm form READ form WRITE setForm NOTIFY formChanged)
    Q_PROPERTY(QVariantList caseTypeOptions READ caseTypeOptions NOTIFY formChanged)
    Q_PROPERTY(QVariantList courtOptions READ courtOptions CONSTANT)
    Q_PROPERTY(QVariantList clientRoleOptions READ clientRoleOptions CONSTANT)
    Q_PROPERTY(QVariantList statusOptions READ statusOptions CONSTANT)

public:
    // For QML: the container comes from the engine's scope.
    explicit CaseEditor(QObject* parent = nullptr);
    // Over `container`; open() starts it.
    explicit CaseEditor(di::ProviderContainer& container, QObject* parent = nullptr);

    const std::optional<LegalCase>& loadedCase() const { return loaded_; }

    QVariantList caseTypeOptions() const;
    QVariantList courtOptions() const;
    QVariantList clientRoleOptions() const;
    QVariantList statusOptions() const;

private:
    friend class RecordEditorFlow<CaseEditor, LegalCase, CaseForm>;
    static const RecordEditing<LegalCase, CaseForm> editing;
    CaseForm accepted(CaseForm next) const;
};

} // namespace bervasto
