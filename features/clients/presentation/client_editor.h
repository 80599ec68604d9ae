#pragma once

#include "core/di/container.h"
#include "features/clients/domain/client.h"
#include "features/common/presentation/record_editor.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace bervasto {

// What the client form holds: eight texts as typed, whether it is a company, and the company
// form as its whole number (-1 for none).
struct ClientForm {
    Q_GADGET
    QML_VALUE_TYPE(clientForm)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString phone MEMBER phone)
    Q_PROPERTY(QString nationalId MEMBER nationalId)
    Q_PROPERTY(QString email MEMBER email)
    Q_PROPERTY(QString address MEMBER address)
    Q_PROPERTY(QString notes MEMBER notes)
    Q_PROPERTY(QString contactPerson MEMBER contactPerson)
    Q_PROPERTY(QString contactPhone MEMBER contactPhone)
    Q_PROPERTY(bool isCompany MEMBER isCompany)
    Q_PROPERTY(int companyForm MEMBER companyForm)

public:
    QString name;
    QString phone;
    QString nationalId;
    QString email;
    QString address;
    QString notes;
    QString contactPerson;
    QString contactPhone;
    bool isCompany = false;
    int companyForm = -1;

    bool operator==(const ClientForm&) const = default;
};

ClientForm clientFormOf(const Client& client);

// Whether the form may be stored: the trimmed name is not empty.
bool clientFormValid(const ClientForm& form);

// The record a save stores: the loaded client (or a new one with the trimmed name) with the form's
// values, texts trimmed and blank ones absent; an individual keeps no company fields. The id and
// the star stay the base's.
Client clientToStore(const std::optional<Client>& loaded, const ClientForm& form);

// The client editor behind the client form. In QML, `ClientEditor { recordId: ...; presetType: ... }`;
// presetType "company" starts a new client as a company.
class ClientEditor : public BERVASTO_RECORD_EDITOR(ClientEditor, Client, ClientForm) {
    Q_OBJECT
    QML_ELEMENT
    // A company form's number that names none is ignored; any negative number is none.
    Q_PROPERTY(bervasto::ClientForm form READ form WRITE setForm NOTIFY formChanged)
    Q_PROPERTY(QVariantList companyFormOptions READ companyFormOptions CONSTANT)
    // "الاسم مطلوب" after a save attempt with a blank name, until the name changes; else "".
    Q_PROPERTY(QString nameError READ nameError NOTIFY stateChanged)

public:
    // For QML: the container comes from the engine's scope.
    explicit ClientEditor(QObject* parent = nullptr);
    // Over `container`; open() starts it.
    explicit ClientEditor(di::ProviderContainer& container, QObject* parent = nullptr);

    // As the base's; a changed name takes the name's error away.
    void setForm(const ClientForm& next);
    QVariantList companyFormOptions() const;

    QString nameError() const { return nameError_; }

protected:
    bool validate() override;

private:
    friend class RecordEditorFlow<ClientEditor, Client, ClientForm>;
    void presetForm(const QString& preset);
    ClientForm accepted(ClientForm next) const;
    static const RecordEditing<Client, ClientForm> editing;

    QString nameError_;
};

} // namespace bervasto
