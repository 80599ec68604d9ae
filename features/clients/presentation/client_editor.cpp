#include "features/clients/presentation/client_editor.h"

#include "core/di/async_value.h"
#include "features/clients/application/clients_controller.h"
#include "features/clients/application/clients_providers.h"

#include <QVariantMap>

namespace bervasto {

ClientForm clientFormOf(const Client& c)
{
    return ClientForm {
        .name = c.name,
        .phone = c.phone.value_or(QString()),
        .nationalId = c.nationalId.value_or(QString()),
        .email = c.email.value_or(QString()),
        .address = c.address.value_or(QString()),
        .notes = c.notes.value_or(QString()),
        .contactPerson = c.contactPerson.value_or(QString()),
        .contactPhone = c.contactPhone.value_or(QString()),
        .type = c.type,
        .companyForm = c.companyForm,
    };
}

bool clientFormValid(const ClientForm& form)
{
    return !form.name.trimmed().isEmpty();
}

Client clientToStore(const std::optional<Client>& loaded, const ClientForm& form)
{
    const QString name = form.name.trimmed();
    Client out = loaded ? *loaded : Client::create(name);
    out.name = name;
    out.type = form.type;
    out.phone = trimmedOrAbsent(form.phone);
    out.nationalId = trimmedOrAbsent(form.nationalId);
    out.email = trimmedOrAbsent(form.email);
    out.address = trimmedOrAbsent(form.address);
    out.notes = trimmedOrAbsent(form.notes);
    const bool company = form.type == ClientType::company;
    out.companyForm = company ? form.companyForm : std::nullopt;
    out.contactPerson = company ? trimmedOrAbsent(form.contactPerson) : std::nullopt;
    out.contactPhone = company ? trimmedOrAbsent(form.contactPhone) : std::nullopt;
    return out;
}

ClientEditor::ClientEditor(QObject* parent)
    : RecordEditorFlow(parent)
{
}

ClientEditor::ClientEditor(di::ProviderContainer& container, QObject* parent)
    : RecordEditorFlow(container, parent)
{
}

QVariantList ClientEditor::companyFormOptions() const
{
    return enumOptions<CompanyForm>();
}

void ClientEditor::setName(const QString& v)
{
    if (form_.name == v)
        return;
    change(form_.name, v);
    // The error goes as soon as the user types.
    if (!nameError_.isEmpty()) {
        nameError_.clear();
        emit stateChanged();
    }
}

void ClientEditor::setCompanyForm(int v)
{
    if (v < 0)
        change(form_.companyForm, std::optional<CompanyForm>());
    else if (const std::optional<CompanyForm> checked = enumFromInt<CompanyForm>(v))
        change(form_.companyForm, checked);
}

void ClientEditor::presetForm(const QString& preset)
{
    if (preset == QLatin1String("company"))
        form_.type = ClientType::company;
}

bool ClientEditor::validate()
{
    if (!clientFormValid(form_)) {
        nameError_ = QStringLiteral("الاسم مطلوب");
        emit stateChanged();
        return false;
    }
    if (!nameError_.isEmpty()) {
        nameError_.clear();
        emit stateChanged();
    }
    return true;
}

QCoro::Task<std::optional<Client>> ClientEditor::readRecord(QString id)
{
    return readForEditing<Client>(container(), clientsRepositoryProvider, std::move(id));
}

ClientForm ClientEditor::formOf(const Client& record)
{
    return clientFormOf(record);
}

Client ClientEditor::recordToStore() const
{
    return clientToStore(loaded_, form_);
}

QCoro::Task<void> ClientEditor::writeRecord(Client record)
{
    return storeFromEditor(container(), clientsControllerProvider, clientByIdProvider, std::move(record));
}

} // namespace bervasto

#include "moc_client_editor.cpp"
