#pragma once

// The QML elements of Bervasto.Cases over the cases' providers. Each finds the provider container
// through the engine's scope when the screen makes it.

#include "core/di/keyed_index.h"
#include "core/di/qml/qml_elements.h"

#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;

namespace bervasto {

// The cases list through the kept query and filter: rows caseId, title, courtLabel,
// caseTypeLabel, status, clientId.
class CasesListModel : public bervasto::di::QmlListModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(CasesList)

protected:
    std::unique_ptr<di::ListSource> makeSource(di::ProviderContainer& container) override;
};

// The cases list's kept query.
class CasesSearchHandle : public bervasto::di::QmlHandle {
    Q_OBJECT
    QML_NAMED_ELEMENT(CasesSearch)
    Q_PROPERTY(QString text READ text NOTIFY valueChanged)

public:
    QString text() const { return value().toString(); }
    Q_INVOKABLE void set(const QString& text);

protected:
    std::shared_ptr<di::HandleSource> makeSource(di::ProviderContainer& container) override;
};

// The cases list's kept filter, -1 for any court or type.
class CasesFilterHandle : public bervasto::di::QmlHandle {
    Q_OBJECT
    QML_NAMED_ELEMENT(CasesFilter)
    Q_PROPERTY(int court READ court NOTIFY valueChanged)
    Q_PROPERTY(int caseType READ caseType NOTIFY valueChanged)
    Q_PROPERTY(QVariantList courtOptions READ courtOptions CONSTANT)
    Q_PROPERTY(QVariantList caseTypeOptions READ caseTypeOptions CONSTANT)

public:
    int court() const;
    int caseType() const;
    QVariantList courtOptions() const;
    QVariantList caseTypeOptions() const;

    Q_INVOKABLE void clear();
    // A value that names no court (or type), -1 among them, removes that part of the filter.
    Q_INVOKABLE void setCourt(int court);
    Q_INVOKABLE void setCaseType(int caseType);

protected:
    std::shared_ptr<di::HandleSource> makeSource(di::ProviderContainer& container) override;
};

// The live clients' names as one value, shared, not copied: a card reads its client's name from it.
struct ClientNameIndex {
    Q_GADGET
    QML_VALUE_TYPE(clientNameIndex)

public:
    di::KeyedLookup names;

    // The live client's name; "" for no such client.
    Q_INVOKABLE QString nameOf(const QString& clientId) const;
};

// The names of the live clients by id; a new index with every change of a name.
class ClientNamesHandle : public bervasto::di::QmlHandle {
    Q_OBJECT
    QML_NAMED_ELEMENT(ClientNames)
    Q_PROPERTY(bervasto::ClientNameIndex names READ names NOTIFY valueChanged)

public:
    ClientNameIndex names() const { return { value().value<di::KeyedLookup>() }; }

protected:
    std::shared_ptr<di::HandleSource> makeSource(di::ProviderContainer& container) override;
};

// One client a case can be given: its id ("" for none) and its name.
struct ClientChoice {
    Q_GADGET
    QML_VALUE_TYPE(clientChoice)
    Q_PROPERTY(QString value MEMBER value)
    Q_PROPERTY(QString label MEMBER label)

public:
    QString value;
    QString label;

    bool operator==(const ClientChoice&) const = default;
};

// The live clients a case can be given: rows clientId, name.
class ClientChoicesModel : public bervasto::di::QmlListModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(ClientChoices)
    // The drop-down's choices: "بدون موكل" first, then the rows in their order.
    Q_PROPERTY(QVariantList options READ options NOTIFY revisionChanged)

public:
    QVariantList options() const;

protected:
    std::unique_ptr<di::ListSource> makeSource(di::ProviderContainer& container) override;
};

// The case picker's rows: caseId, title, subtitle of the live cases whose title, subject and
// client name hold `query` (the rule of pickerMatches()), in their order, filtered in C++. A
// failing query gives no rows and the error.
class CasePickerRows : public bervasto::di::QmlFilteredListModel {
    Q_OBJECT
    QML_ELEMENT

protected:
    std::unique_ptr<di::ListSource> makeSource(di::ProviderContainer& container) override;
};

// Makes Bervasto.Cases known to the engine and registers its screens with the screen registry.
void setUpCasesFeature(QQmlEngine& engine);

} // namespace bervasto
