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

// What the case form holds: six texts as typed, four choices and the chosen client.
struct CaseForm {
    QString fileNumber;
    QString caseNumber;
    QString year;
    QString circuit;
    QString subject;
    QString opponentName;
    Court court = Court::firstInstance;
    CaseType caseType = CaseType::civilFull;
    ClientRole clientRole = ClientRole::plaintiff;
    CaseStatus status = CaseStatus::underReview;
    std::optional<QString> clientId;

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
    Q_PROPERTY(QString fileNumber READ fileNumber WRITE setFileNumber NOTIFY formChanged)
    Q_PROPERTY(QString caseNumber READ caseNumber WRITE setCaseNumber NOTIFY formChanged)
    Q_PROPERTY(QString year READ year WRITE setYear NOTIFY formChanged)
    Q_PROPERTY(QString circuit READ circuit WRITE setCircuit NOTIFY formChanged)
    Q_PROPERTY(QString subject READ subject WRITE setSubject NOTIFY formChanged)
    Q_PROPERTY(QString opponentName READ opponentName WRITE setOpponentName NOTIFY formChanged)
    // The stored enums as their whole numbers; a number that names no value is ignored.
    Q_PROPERTY(int court READ court WRITE setCourt NOTIFY formChanged)
    Q_PROPERTY(int caseType READ caseType WRITE setCaseType NOTIFY formChanged)
    Q_PROPERTY(int clientRole READ clientRole WRITE setClientRole NOTIFY formChanged)
    Q_PROPERTY(int status READ status WRITE setStatus NOTIFY formChanged)
    // "" for no client.
    Q_PROPERTY(QString clientId READ clientId WRITE setClientId NOTIFY formChanged)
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

    QString fileNumber() const { return form_.fileNumber; }
    QString caseNumber() const { return form_.caseNumber; }
    QString year() const { return form_.year; }
    QString circuit() const { return form_.circuit; }
    QString subject() const { return form_.subject; }
    QString opponentName() const { return form_.opponentName; }
    int court() const { return int(form_.court); }
    int caseType() const { return int(form_.caseType); }
    int clientRole() const { return int(form_.clientRole); }
    int status() const { return int(form_.status); }
    QString clientId() const { return form_.clientId.value_or(QString()); }
    void setFileNumber(const QString& v) { change(form_.fileNumber, v); }
    void setCaseNumber(const QString& v) { change(form_.caseNumber, v); }
    void setYear(const QString& v) { change(form_.year, v); }
    void setCircuit(const QString& v) { change(form_.circuit, v); }
    void setSubject(const QString& v) { change(form_.subject, v); }
    void setOpponentName(const QString& v) { change(form_.opponentName, v); }
    void setCourt(int v) { changeEnum(form_.court, v); }
    void setCaseType(int v) { changeEnum(form_.caseType, v); }
    void setClientRole(int v) { changeEnum(form_.clientRole, v); }
    void setStatus(int v) { changeEnum(form_.status, v); }
    void setClientId(const QString& v)
    {
        change(form_.clientId, v.isEmpty() ? std::nullopt : std::optional<QString>(v));
    }

    QVariantList caseTypeOptions() const;
    QVariantList courtOptions() const;
    QVariantList clientRoleOptions() const;
    QVariantList statusOptions() const;

private:
    friend class RecordEditorFlow<CaseEditor, LegalCase, CaseForm>;
    QCoro::Task<std::optional<LegalCase>> readRecord(QString id);
    static CaseForm formOf(const LegalCase& record);
    LegalCase recordToStore() const;
    QCoro::Task<void> writeRecord(LegalCase record);
    static QString idOf(const LegalCase& record) { return record.id; }
};

} // namespace bervasto
