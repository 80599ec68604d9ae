#pragma once

#include "core/db/row_list.h"
#include "core/di/qml/qml_elements.h"
#include "features/cases/domain/legal_case.h"
#include "features/clients/domain/client.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace bervasto {

// What the case detail screen shows of one case, as QML reads it: `state` is "case" (with title,
// status, courtLabel, caseTypeLabel, clientName ("—" for none), opponentName ("" for none),
// details [{ label, value }], starred, fee (absent for none) and caseId); the other states carry
// no case.
QVariantMap caseDetailView(const LegalCase& legalCase, const RowList<Client>& clients);

// The delete question's text for the number of sessions, expenses, payments and documents linked
// to the case.
QString caseDeleteMessage(qsizetype linkedItems);

// One case for its detail screen: `value` is the view above (state "loading", "error" with its
// `error`, "missing", or "case"), with `linkedItems` (what the case's sections hold now). The star
// toggle and the delete run here; the lookup is read again when the screen opens and after a star.
class CaseDetailHandle : public bervasto::di::QmlHandle {
    Q_OBJECT
    QML_NAMED_ELEMENT(CaseDetail)
    Q_PROPERTY(QString caseId READ caseId WRITE setCaseId NOTIFY caseIdChanged)
    Q_PROPERTY(QString state READ state NOTIFY valueChanged)
    Q_PROPERTY(bool starred READ starred NOTIFY valueChanged)
    Q_PROPERTY(QString deleteMessage READ deleteMessage NOTIFY valueChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    QString caseId() const { return caseId_; }
    void setCaseId(const QString& caseId);
    QString state() const;
    bool starred() const;
    QString deleteMessage() const;
    bool busy() const { return busy_; }

    // Stars or unstars the case shown; nothing while no case is shown.
    Q_INVOKABLE void toggleStar();
    // Soft-deletes the case (its sessions, expenses, payments and documents stay); `deleted` or
    // `actionFailed` follows.
    Q_INVOKABLE void deleteCase();

signals:
    void caseIdChanged();
    void busyChanged();
    void deleted();
    void actionFailed(const QString& error);

protected:
    bool hasInputs() const override { return true; }
    std::shared_ptr<di::HandleSource> makeSource(di::ProviderContainer& container) override;

private:
    QCoro::Task<void> star(di::ProviderContainer& container, QString id);
    QCoro::Task<void> remove(di::ProviderContainer& container, QString id);
    void setBusy(bool busy);

    QString caseId_;
    bool busy_ = false;
    std::optional<QCoro::Task<void>> running_;
};

} // namespace bervasto
