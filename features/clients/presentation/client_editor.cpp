#include "features/clients/presentation/client_editor.h"

#include "core/di/async_value.h"
#include "features/clients/application/clients_controller.h"
#include "features/clients/application/clients_providers.h"

#include <QVariantMap>

namespace bervasto {

namespace {

std::optional<QString> nullify(const QString& text)
{
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace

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
    out.phone = nullify(form.phone);
    out.nationalId = nullify(form.nationalId);
    out.email = nullify(form.email);
    out.address = nullify(form.address);
    out.notes = nullify(form.notes);
    const bool company = form.type == ClientType::company;
    out.companyForm = company ? form.companyForm : std::nullopt;
    out.contactPerson = company ? nullify(form.contactPerson) : std::nullopt;
    out.contactPhone = company ? nullify(form.contactPhone) : std::nullopt;
    return out;
}

ClientEditor::ClientEditor(di::ProviderContainer& container, QObject* parent)
    : QObject(parent)
    , container_(container)
{
}

ClientEditor::~ClientEditor() = default;

QVariantList ClientEditor::companyFormOptions() const
{
    QVariantList out;
    for (CompanyForm value : enumValues<CompanyForm>())
        out.append(QVariantMap { { QStringLiteral("value"), int(value) }, { QStringLiteral("label"), label(value) } });
    return out;
}

void ClientEditor::open(const QString& id, const QString& presetType)
{
    if (presetType == QLatin1String("company"))
        form_.type = ClientType::company;
    emit formChanged();
    openRecord(id);
}

void ClientEditor::save()
{
    if (!canSave())
        return;
    if (!clientFormValid(form_)) {
        nameError_ = QStringLiteral("الاسم مطلوب");
        emit stateChanged();
        return;
    }
    nameError_.clear();
    startStore();
}

QCoro::Task<std::optional<Client>> ClientEditor::readRecord(QString id)
{
    return readForEditing<Client>(container_, clientsRepositoryProvider, std::move(id));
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
    return storeFromEditor(container_, clientsControllerProvider, clientByIdProvider, std::move(record));
}

void ClientEditor::afterStore(bool wasNew, const Client& stored)
{
    emit stateChanged();
    emit saved(wasNew, stored.id);
}

} // namespace bervasto
