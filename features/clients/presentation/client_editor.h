#pragma once

#include <QObject>

#include "core/di/container.h"
#include "features/clients/domain/client.h"
#include "features/common/presentation/record_editor.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariantList>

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

// The client editor behind the client form.
class ClientEditor : public QObject, public RecordEditorFlow<ClientEditor, Client, ClientForm> {
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY formChanged)
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY formChanged)
    Q_PROPERTY(QString nationalId READ nationalId WRITE setNationalId NOTIFY formChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY formChanged)
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY formChanged)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY formChanged)
    Q_PROPERTY(QString contactPerson READ contactPerson WRITE setContactPerson NOTIFY formChanged)
    Q_PROPERTY(QString contactPhone READ contactPhone WRITE setContactPhone NOTIFY formChanged)
    Q_PROPERTY(bool isCompany READ isCompany WRITE setIsCompany NOTIFY formChanged)
    // -1 for none.
    Q_PROPERTY(int companyForm READ companyForm WRITE setCompanyForm NOTIFY formChanged)
    Q_PROPERTY(QVariantList companyFormOptions READ companyFormOptions CONSTANT)
    Q_PROPERTY(bool loaded READ loaded NOTIFY stateChanged)
    Q_PROPERTY(bool isNew READ isNew NOTIFY stateChanged)
    Q_PROPERTY(bool dirty READ dirty NOTIFY stateChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY stateChanged)
    // "الاسم مطلوب" after a save attempt with a blank name, else "".
    Q_PROPERTY(QString nameError READ nameError NOTIFY stateChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY stateChanged)

public:
    explicit ClientEditor(di::ProviderContainer& container, QObject* parent = nullptr);
    ~ClientEditor() override;

    // presetType "company" starts the form as a company.
    Q_INVOKABLE void open(const QString& id, const QString& presetType = {});
    Q_INVOKABLE void save();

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
    void setName(const QString& v) { change(form_.name, v); }
    void setPhone(const QString& v) { change(form_.phone, v); }
    void setNationalId(const QString& v) { change(form_.nationalId, v); }
    void setEmail(const QString& v) { change(form_.email, v); }
    void setAddress(const QString& v) { change(form_.address, v); }
    void setNotes(const QString& v) { change(form_.notes, v); }
    void setContactPerson(const QString& v) { change(form_.contactPerson, v); }
    void setContactPhone(const QString& v) { change(form_.contactPhone, v); }
    void setIsCompany(bool v) { change(form_.type, v ? ClientType::company : ClientType::individual); }
    void setCompanyForm(int v)
    {
        change(form_.companyForm, v < 0 ? std::nullopt : std::optional(static_cast<CompanyForm>(v)));
    }
    QVariantList companyFormOptions() const;

    QString nameError() const { return nameError_; }

signals:
    void formChanged();
    void stateChanged();
    void saved(bool wasNew, const QString& clientId);
    void saveFailed(const QString& error);

private:
    friend class RecordEditorFlow<ClientEditor, Client, ClientForm>;
    QCoro::Task<std::optional<Client>> readRecord(QString id);
    static ClientForm formOf(const Client& record);
    Client recordToStore() const;
    QCoro::Task<void> writeRecord(Client record);
    void afterStore(bool wasNew, const Client& stored);

    di::ProviderContainer& container_;
    QString nameError_;
};

} // namespace bervasto
