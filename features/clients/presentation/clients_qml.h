#pragma once

// The QML elements of Bervasto.Clients over the clients' providers. Each finds the provider
// container through the engine's scope when the screen makes it.

#include "core/di/keyed_index.h"
#include "core/di/qml/qml_elements.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;

namespace bervasto {

// The clients list through the kept search text: rows clientId, name, initial, avatarColor,
// typeLabel, phone, phoneText.
class ClientsListModel : public bervasto::di::QmlListModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(ClientsList)

protected:
    std::unique_ptr<di::ListSource> makeSource(di::ProviderContainer& container) override;
};

// The clients list's kept search text; nothing clears it.
class ClientsSearchHandle : public bervasto::di::QmlHandle {
    Q_OBJECT
    QML_NAMED_ELEMENT(ClientsSearch)
    Q_PROPERTY(QString text READ text NOTIFY valueChanged)

public:
    QString text() const { return value().toString(); }
    Q_INVOKABLE void set(const QString& text);

protected:
    std::shared_ptr<di::HandleSource> makeSource(di::ProviderContainer& container) override;
};

// The numbers of live cases by client id as one value, shared, not copied: a card reads its
// client's from it.
struct CaseCountIndex {
    Q_GADGET
    QML_VALUE_TYPE(caseCountIndex)

public:
    di::KeyedLookup counts;

    // The client's number of cases as shown: "لا توجد دعاوى", "دعوى واحدة", ...
    Q_INVOKABLE QString labelOf(const QString& clientId) const;
};

// The number of live cases by client id; a new index with every change of a number.
class CaseCountsHandle : public bervasto::di::QmlHandle {
    Q_OBJECT
    QML_NAMED_ELEMENT(CaseCounts)
    Q_PROPERTY(bervasto::CaseCountIndex counts READ counts NOTIFY valueChanged)

public:
    CaseCountIndex counts() const { return { value().value<di::KeyedLookup>() }; }

protected:
    std::shared_ptr<di::HandleSource> makeSource(di::ProviderContainer& container) override;
};

// Makes Bervasto.Clients known to the engine and registers its screens with the screen registry.
void setUpClientsFeature(QQmlEngine& engine);

} // namespace bervasto
