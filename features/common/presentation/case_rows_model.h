#pragma once

#include "core/di/qml/qml_elements.h"

#include <QString>

namespace bervasto {

// A QML list of one case's rows (its sessions, expenses, payments): the case id is its input, so
// the element makes its source once the id is set and anew when it changes. A feature derives one
// and gives makeSource() over its by-case provider for caseId().
class CaseRowsModel : public bervasto::di::QmlListModel {
    Q_OBJECT
    Q_PROPERTY(QString caseId READ caseId WRITE setCaseId NOTIFY caseIdChanged)

public:
    using di::QmlListModel::QmlListModel;

    QString caseId() const { return caseId_; }
    void setCaseId(const QString& caseId);

signals:
    void caseIdChanged();

protected:
    bool hasInputs() const override { return true; }

private:
    QString caseId_;
};

// The same for one client's rows (its powers of attorney, its cases, its company papers).
class ClientRowsModel : public bervasto::di::QmlListModel {
    Q_OBJECT
    Q_PROPERTY(QString clientId READ clientId WRITE setClientId NOTIFY clientIdChanged)

public:
    using di::QmlListModel::QmlListModel;

    QString clientId() const { return clientId_; }
    void setClientId(const QString& clientId);

signals:
    void clientIdChanged();

protected:
    bool hasInputs() const override { return true; }

private:
    QString clientId_;
};

} // namespace bervasto
