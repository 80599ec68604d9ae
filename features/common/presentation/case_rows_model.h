#pragma once

#include "core/di/qml/qml_elements.h"

#include <QString>

namespace bervasto {

// A QML list of one record's rows (a case's sessions, a client's papers): the record's id is its
// input, so the element makes its source once the id is set and anew when it changes. A feature
// derives from CaseRowsModel or ClientRowsModel, which only name the id for QML, and gives
// makeSource() over its by-record provider for recordId().
class RecordRowsModel : public bervasto::di::QmlListModel {
    Q_OBJECT

public:
    using di::QmlListModel::QmlListModel;

    QString recordId() const { return recordId_; }
    void setRecordId(const QString& recordId);

signals:
    void recordIdChanged();

protected:
    bool hasInputs() const override { return true; }

private:
    QString recordId_;
};

// One case's rows (its sessions, expenses, payments), by `caseId`.
class CaseRowsModel : public bervasto::RecordRowsModel {
    Q_OBJECT
    Q_PROPERTY(QString caseId READ caseId WRITE setCaseId NOTIFY recordIdChanged)

public:
    using RecordRowsModel::RecordRowsModel;
    QString caseId() const { return recordId(); }
    void setCaseId(const QString& caseId) { setRecordId(caseId); }
};

// One client's rows (its powers of attorney, its cases, its company papers), by `clientId`.
class ClientRowsModel : public bervasto::RecordRowsModel {
    Q_OBJECT
    Q_PROPERTY(QString clientId READ clientId WRITE setClientId NOTIFY recordIdChanged)

public:
    using RecordRowsModel::RecordRowsModel;
    QString clientId() const { return recordId(); }
    void setClientId(const QString& clientId) { setRecordId(clientId); }
};

} // namespace bervasto
