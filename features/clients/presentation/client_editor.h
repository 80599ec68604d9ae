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

// What the client form holds: eight texts as typed, the type and the company form.
struct ClientForm {
    QString name;
    QString phone;
    QString nationalId;
    QString email;
    QString address;
    QString notes;
    QString contactPerson;
    QString contactPhone;
    ClientType type = ClientType::individual;
    std::optional<CompanyForm> companyForm;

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
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY formChanged)
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY formChanged)
    Q_PROPERTY(QString nationalId READ nationalId WRITE setNationalId NOTIFY formChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY formChanged)
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY formChanged)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY formChanged)
    Q_PROPERTY(QString contactPerson READ contactPerson WRITE setContactPerson NOTIFY formChanged)
    Q_PROPERTY(QString contactPhone READ contactPhone WRITE setContactPhone NOTIFY formChanged)
    Q_PROPERTY(bool isCompany READ isCompany WRITE setIsCompany NOTIFY formChanged)
    // -1 for none; another number that names no company form is ignored.
    Q_PROPERTY(int companyForm READ companyForm WRITE setCompanyForm NOTIFY formChanged)
    Q_PROPERTY(QVariantList companyFormOptions READ companyFormOptions CONSTANT)
    // "الاسم مطلوب" after a save attempt with a blank name, until the name changes; else "".
    Q_PROPERTY(QString nameError READ nameError NOTIFY stateChanged)

public:
    // For QML: the container comes from the engine's scope.
    explicit ClientEditor(QObject* parent = nullptr);
    // Over `container`; open() starts it.
    explicit ClientEditor(di::ProviderContainer& container, QObject* parent = nullptr);

    QString name() const { return form_.name; }
    QString phone() const { return form_.phone; }
    QString nationalId() const { return form_.nationalId; }
    QString email() const { return form_.email; }
    QString address() const { return form_.address; }
    QString notes() const { return form_.notes; }
    QString contactPerson() const { return form_.contactPerson; }
    QString contactPhone() const { return form_.contactPhone; }
    bool isCompany() const { return form_.type == ClientType::company; }
    int companyForm() const { return form_.companyForm ? int(*form_.companyForm) : -1; }
    void setName(const QString& v);
    void setPhone(const QString& v) { change(form_.phone, v); }
    void setNationalId(const QString& v) { change(form_.nationalId, v); }
    void setEmail(const QString& v) { change(form_.email, v); }
    void setAddress(const QString& v) { change(form_.address, v); }
    void setNotes(const QString& v) { change(form_.notes, v); }
    void setContactPerson(const QString& v) { change(form_.contactPerson, v); }
    void setContactPhone(const QString& v) { change(form_.contactPhone, v); }
    void setIsCompany(bool v) { change(form_.type, v ? ClientType::company : ClientType::individual); }
    void setCompanyForm(int v);
    QVariantList companyFormOptions() const;

    QString nameError() const { return nameError_; }

protected:
    bool validate() override;

private:
    friend class RecordEditorFlow<ClientEditor, Client, ClientForm>;
    void presetForm(const QString& preset);
    QCoro::Task<std::optional<Client>> readRecord(QString id);
    static ClientForm formOf(const Client& record);
    Client recordToStore() const;
    QCoro::Task<void> writeRecord(Client record);
    static QString idOf(const Client& record) { return record.id; }

    QString nameError_;
};

} // namespace bervasto
