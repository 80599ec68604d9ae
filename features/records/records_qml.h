#pragma once

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqml.h>

#include "core/di/container.h"
#include "core/di/qml/provider_handle.h"
#include "core/di/qml/provider_list_model.h"
#include "features/cases/presentation/case_editor.h"
#include "features/clients/presentation/client_editor.h"

class QQmlEngine;
class QJSEngine;

namespace bervasto {

// Hands the case and client screens their view models, all over the program's one provider
// container: QML reaches the records only through these. Every object made here belongs to the
// item given as `owner` and ends with it.
class RecordsApi : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Records)
    QML_SINGLETON
    Q_PROPERTY(QVariantList courtOptions READ courtOptions CONSTANT)
    Q_PROPERTY(QVariantList caseTypeOptions READ caseTypeOptions CONSTANT)

public:
    explicit RecordsApi(di::ProviderContainer& container, QObject* parent = nullptr);
    static RecordsApi* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    // The cases list: rows caseId, title, courtLabel, caseTypeLabel, status, clientId.
    Q_INVOKABLE bervasto::di::ProviderListModel* visibleCases(QObject* owner);
    Q_INVOKABLE bervasto::di::ProviderHandle* casesSearch(QObject* owner);
    // value: { court, caseType }, -1 for any.
    Q_INVOKABLE bervasto::di::ProviderHandle* casesFilter(QObject* owner);
    // value: client id -> name, over the live clients.
    Q_INVOKABLE bervasto::di::ProviderHandle* clientNames(QObject* owner);
    // The picker's live cases matching its `query`: rows caseId, title, subtitle, in their order.
    Q_INVOKABLE bervasto::di::FilteredListModel* pickerCases(QObject* owner);
    // The clients list: rows clientId, name, initial, avatarColor, typeLabel, phone, phoneText.
    Q_INVOKABLE bervasto::di::ProviderListModel* visibleClients(QObject* owner);
    Q_INVOKABLE bervasto::di::ProviderHandle* clientsSearch(QObject* owner);
    // value: client id -> number of live cases.
    Q_INVOKABLE bervasto::di::ProviderHandle* caseCounts(QObject* owner);
    // The live clients: rows clientId, name (for choosing a case's client).
    Q_INVOKABLE bervasto::di::ProviderListModel* allClients(QObject* owner);
    Q_INVOKABLE bervasto::CaseEditor* caseEditor(QObject* owner);
    Q_INVOKABLE bervasto::ClientEditor* clientEditor(QObject* owner);

    Q_INVOKABLE QString casesLabel(int count) const;

    QVariantList courtOptions() const;
    QVariantList caseTypeOptions() const;

private:
    template <typename T> T* owned(T* object, QObject* owner) const;
    di::ProviderContainer& container_;
};

// Makes the module known to the engine and its `Records` the one over this container.
void setUpRecordsModule(QQmlEngine& engine, di::ProviderContainer& container);

} // namespace bervasto
