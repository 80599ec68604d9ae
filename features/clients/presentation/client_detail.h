#pragma once

#include "core/di/qml/qml_elements.h"
#include "features/cases/domain/legal_case.h"
#include "features/clients/domain/client.h"
#include "features/common/presentation/case_rows_model.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <list>
#include <optional>

namespace bervasto {

// A label and a value of the client detail screen's cards.
struct DetailRow {
    QString label;
    QString value;

    friend bool operator==(const DetailRow&, const DetailRow&) = default;
};

// The data card: phone, national ID, e-mail, address and notes, those present.
QList<DetailRow> clientInfoRows(const Client& client);
// The contact card of a company: contact person and contact phone, those present; none for an
// individual, whatever it stores.
QList<DetailRow> companyContactRows(const Client& client);
// The deletion's question for a client with `caseCount` cases.
QString clientDeleteMessage(int caseCount);

// One client as the detail screen shows it, read afresh when the screen opens: found, name,
// initial, avatarColor, typeLabel, isCompany, isStarred, infoRows and contactRows ([{label,
// value}]). toggleStar() and remove() write through the clients' controller.
class ClientDetailHandle : public bervasto::di::QmlHandle {
    Q_OBJECT
    QML_NAMED_ELEMENT(ClientDetail)
    Q_PROPERTY(QString clientId READ clientId WRITE setClientId NOTIFY clientIdChanged)
    Q_PROPERTY(bool found READ found NOTIFY valueChanged)
    Q_PROPERTY(QString name READ name NOTIFY valueChanged)
    Q_PROPERTY(QString initial READ initial NOTIFY valueChanged)
    Q_PROPERTY(QString avatarColor READ avatarColorName NOTIFY valueChanged)
    Q_PROPERTY(QString typeLabel READ typeLabel NOTIFY valueChanged)
    Q_PROPERTY(bool isCompany READ isCompany NOTIFY valueChanged)
    Q_PROPERTY(bool isStarred READ isStarred NOTIFY valueChanged)
    Q_PROPERTY(QVariantList infoRows READ infoRows NOTIFY valueChanged)
    Q_PROPERTY(QVariantList contactRows READ contactRows NOTIFY valueChanged)
    Q_PROPERTY(bool writing READ writing NOTIFY writingChanged)

public:
    QString clientId() const { return clientId_; }
    void setClientId(const QString& clientId);

    bool found() const { return client().has_value(); }
    QString name() const;
    QString initial() const;
    QString avatarColorName() const;
    QString typeLabel() const;
    bool isCompany() const;
    bool isStarred() const;
    QVariantList infoRows() const;
    QVariantList contactRows() const;
    bool writing() const { return writing_; }

    // Stores the shown client with the opposite mark, then reads it again; nothing without one.
    Q_INVOKABLE void toggleStar();
    // Deletes the client; `removed` once stored.
    Q_INVOKABLE void remove();
    Q_INVOKABLE QString deleteMessage(int caseCount) const { return clientDeleteMessage(caseCount); }

    std::optional<Client> client() const;

signals:
    void clientIdChanged();
    void writingChanged();
    void removed();
    void writeFailed(const QString& error);

protected:
    bool hasInputs() const override { return true; }
    std::shared_ptr<di::HandleSource> makeSource(di::ProviderContainer& container) override;

private:
    template <typename Work> void runWrite(Work work);

    QString clientId_;
    bool writing_ = false;
    std::list<QCoro::Task<void>> running_;
};

// One client's cases, read afresh when the screen opens: rows caseId, title, subtitle (court
// " • " case type), status (its stored name).
class ClientCasesListModel : public bervasto::ClientRowsModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(ClientCasesList)

protected:
    std::unique_ptr<di::ListSource> makeSource(di::ProviderContainer& container) override;
};

} // namespace bervasto
