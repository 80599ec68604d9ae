/*
 * Turns stored clients into the editable client form and back, and adapts the shared record editor
 * flow to clients. clientFormOf fills the form when a record loads, and clientToStore builds the
 * record a save writes; both are handed to the shared flow through the static editing table.
 * validate() uses clientFormValid. The editor keeps one piece of state of its own, the name error.
 * validate() sets it and a changed name in setForm() clears it; both announce the change with
 * stateChanged.
 */
#include "features/clients/presentation/client_editor.h"

#include "core/di/async_value.h"
#include "features/clients/application/clients_controller.h"
#include "features/clients/application/clients_providers.h"

#include <QVariantMap>

namespace bervasto {

// Absent optional texts become empty strings and a missing company form becomes -1, so a client
// with only a name gives a form with seven empty texts.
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
        .isCompany = c.type == ClientType::company,
        .companyForm = c.companyForm ? int(*c.companyForm) : -1,
    };
}

bool clientFormValid(const ClientForm& form)
{
    return !form.name.trimmed().isEmpty();
}

Client clientToStore(const std::optional<Client>& loaded, const ClientForm& form)
{
    const QString name = form.name.trimmed();
    // An edit starts from the loaded record, so fields the form does not carry survive; only a new
    // client gets a fresh record from Client::create.
    Client out = loaded ? *loaded : Client::create(name);
    out.name = name;
    out.type = form.isCompany ? ClientType::company : ClientType::individual;
    out.phone = trimmedOrAbsent(form.phone);
    out.nationalId = trimmedOrAbsent(form.nationalId);
    out.email = trimmedOrAbsent(form.email);
    out.address = trimmedOrAbsent(form.address);
    out.notes = trimmedOrAbsent(form.notes);
    const bool company = form.isCompany;
    // Switching to an individual clears the company form and both contact fields, even when the
    // form still holds text in them.
    out.companyForm = company ? enumFromInt<CompanyForm>(form.companyForm) : std::nullopt;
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

void ClientEditor::setForm(const ClientForm& next)
{
    // Compared before the base replaces form_, since afterwards both sides would be equal and the
    // error would never clear.
    const bool renamed = next.name != form_.name;
    RecordEditorFlow::setForm(next);
    // The error goes as soon as the user types.
    if (renamed && !nameError_.isEmpty()) {
        nameError_.clear();
        emit stateChanged();
    }
}

ClientForm ClientEditor::accepted(ClientForm next) const
{
    // namedOrNone gets the current form_ value as its fallback, so an unknown number keeps the
    // company form already shown.
    next.companyForm = namedOrNone<CompanyForm>(next.companyForm, form_.companyForm);
    return next;
}

void ClientEditor::presetForm(const QString& preset)
{
    // Any other preset leaves the form as it is.
    if (preset == QLatin1String("company"))
        form_.isCompany = true;
}

bool ClientEditor::validate()
{
    // The error is set and announced on each failed attempt. A passing attempt clears it only if
    // it was shown, so stateChanged is not emitted needlessly.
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

// Reads go through the clients repository; writes go through the controller together with the
// by-id lookup provider.
const RecordEditing<Client, ClientForm> ClientEditor::editing {
    .read = readingThrough<Client>(clientsRepositoryProvider),
    .write = storingThrough(clientsControllerProvider, clientByIdProvider),
    .formOf = clientFormOf,
    .toStore = clientToStore,
};

} // namespace bervasto

#include "moc_client_editor.cpp"
