#pragma once

#include "core/db/row_list.h"
#include "core/di/qml/qml_elements.h"
#include "features/cases/domain/legal_case.h"
#include "features/clients/domain/client.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace bervasto {

// One line of the case's other data: its label and the value as stored.
struct CaseDetailField {
    Q_GADGET
    QML_VALUE_TYPE(caseDetailField)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString value MEMBER value)

public:
    QString label;
    QString value;

    bool operator==(const CaseDetailField&) const = default;
};

// What the case detail screen shows of one case: clientName is "—" for none, opponentName "" for
// none, details the lines of its other data, fee undefined for none.
struct CaseDetailView {
    Q_GADGET
    QML_VALUE_TYPE(caseDetailView)
    Q_PROPERTY(QString caseId MEMBER caseId)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString status MEMBER status)
    Q_PROPERTY(QString courtLabel MEMBER courtLabel)
    Q_PROPERTY(QString caseTypeLabel MEMBER caseTypeLabel)
    Q_PROPERTY(QString clientName MEMBER clientName)
    Q_PROPERTY(QString opponentName MEMBER opponentName)
    Q_PROPERTY(QVariantList details READ detailList)
    Q_PROPERTY(bool starred MEMBER starred)
    Q_PROPERTY(QVariant fee READ feeValue)

public:
    QString caseId;
    QString title;
    QString status;
    QString courtLabel;
    QString caseTypeLabel;
    QString clientName;
    QString opponentName;
    QList<CaseDetailField> details;
    bool starred = false;
    std::optional<double> fee;

    // The lines as QML reads a list of them.
    QVariantList detailList() const;
    QVariant feeValue() const { return fee ? QVariant(*fee) : QVariant(); }
    bool operator==(const CaseDetailView&) const = default;
};

CaseDetailView caseDetailView(const LegalCase& legalCase, const RowList<Client>& clients);

// The delete question's text for the number of sessions, expenses, payments and documents linked
// to the case.
QString caseDeleteMessage(qsizetype linkedItems);

struct CaseDetailLookup;

// One case for its detail screen: its state (CaseDetail.Loading, Error with `failure`, Missing or
// Case), its view, and the delete question for what its sections hold. The star toggle and the
// delete run here; the lookup is read again when the screen opens and after a star.
class CaseDetailHandle : public bervasto::di::QmlHandle {
    Q_OBJECT
    QML_NAMED_ELEMENT(CaseDetail)
    Q_PROPERTY(QString caseId READ caseId WRITE setCaseId NOTIFY caseIdChanged)
    Q_PROPERTY(State state READ state NOTIFY valueChanged)
    Q_PROPERTY(bervasto::CaseDetailView view READ view NOTIFY valueChanged)
    Q_PROPERTY(QString failure READ failure NOTIFY valueChanged)
    Q_PROPERTY(bool starred READ starred NOTIFY valueChanged)
    Q_PROPERTY(QString deleteMessage READ deleteMessage NOTIFY valueChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    QString caseId() const { return caseId_; }
    void setCaseId(const QString& caseId);
    enum State { Loading, Error, Missing, Case };
    Q_ENUM(State)

    State state() const;
    CaseDetailView view() const;
    QString failure() const;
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
    CaseDetailLookup lookup() const;
    QCoro::Task<void> star(di::ProviderContainer& container, QString id);
    QCoro::Task<void> remove(di::ProviderContainer& container, QString id);
    void setBusy(bool busy);

    QString caseId_;
    bool busy_ = false;
    std::optional<QCoro::Task<void>> running_;
};

// What the detail screen's lookup holds: the state, the case in state Case, the lookup's
// error in state Error, and what the case's sections hold now.
struct CaseDetailLookup {
    CaseDetailHandle::State state = CaseDetailHandle::Loading;
    CaseDetailView view;
    QString error;
    qint64 linkedItems = 0;

    bool operator==(const CaseDetailLookup&) const = default;
};

} // namespace bervasto

Q_DECLARE_METATYPE(bervasto::CaseDetailLookup)
