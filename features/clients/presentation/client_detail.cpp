/*
 * Backs the client detail screen. Free functions turn a client into label/value rows, converting
 * the phone and ID fields to Arabic digits. ClientDetailHandle reads one client by id, afresh each
 * time its source is made, and derives every property from that value; each property is blank or
 * false while no client is held. Writes run as coroutines, one at a time, guarded by writing_. The
 * cases list model likewise invalidates the client's cases before watching them.
 */
#include "features/clients/presentation/client_detail.h"

#include "core/di/qml/qml_adaptors.h"
#include "core/util/formats.h"
#include "features/cases/application/cases_providers.h"
#include "features/cases/presentation/case_list.h"
#include "features/clients/application/clients_controller.h"
#include "features/clients/application/clients_providers.h"
#include "features/clients/presentation/client_list.h"

#include <QColor>
#include <QPointer>
#include <QVariantMap>

namespace bervasto {

namespace {

// An absent field adds no row, so a card lists only what is stored. With digits set, the shown
// value is converted with toArabicDigits.
void addRow(QList<DetailRow>& rows, const QString& label, const std::optional<QString>& value, bool digits = false)
{
    if (value)
        rows.append(DetailRow { label, digits ? toArabicDigits(*value) : *value });
}

// QML reads each row as a map with the keys label and value.
QVariantList toVariant(const QList<DetailRow>& rows)
{
    QVariantList out;
    for (const DetailRow& row : rows)
        out.append(QVariantMap { { QStringLiteral("label"), row.label }, { QStringLiteral("value"), row.value } });
    return out;
}

} // namespace

QList<DetailRow> clientInfoRows(const Client& client)
{
    QList<DetailRow> rows;
    addRow(rows, QStringLiteral("الهاتف"), client.phone, true);
    addRow(rows, QStringLiteral("الرقم القومي"), client.nationalId, true);
    addRow(rows, QStringLiteral("البريد"), client.email);
    addRow(rows, QStringLiteral("العنوان"), client.address);
    addRow(rows, QStringLiteral("ملاحظات"), client.notes);
    return rows;
}

// The type is checked first, so an individual's stored contact fields never show.
QList<DetailRow> companyContactRows(const Client& client)
{
    QList<DetailRow> rows;
    if (client.type != ClientType::company)
        return rows;
    addRow(rows, QStringLiteral("مسؤول التواصل"), client.contactPerson);
    addRow(rows, QStringLiteral("رقم التواصل"), client.contactPhone, true);
    return rows;
}

// Example: caseCount 3 gives the sentence about three cases, written with arabicNumber, followed
// by the irreversible sentence. Zero or a negative count gives only the irreversible sentence.
QString clientDeleteMessage(int caseCount)
{
    QString irreversible = QStringLiteral("لا يمكن التراجع عن هذا الإجراء.");
    if (caseCount <= 0)
        return irreversible;
    return QStringLiteral("لهذا الموكل ") + arabicNumber(caseCount) + QStringLiteral(" قضية ستبقى دون موكل. ")
        + irreversible;
}

// An unchanged id neither emits nor calls inputsChanged(), so the client is not read again.
void ClientDetailHandle::setClientId(const QString& clientId)
{
    if (clientId_ == clientId)
        return;
    clientId_ = clientId;
    emit clientIdChanged();
    inputsChanged();
}

// An invalid value (nothing read yet) or one that is not a Client gives no client. found() and the
// other getters turn that into blank values.
std::optional<Client> ClientDetailHandle::client() const
{
    const QVariant v = value();
    if (!v.isValid() || !v.canConvert<Client>())
        return std::nullopt;
    return v.value<Client>();
}

QString ClientDetailHandle::name() const
{
    const auto c = client();
    return c ? c->name : QString();
}

QString ClientDetailHandle::initial() const
{
    const auto c = client();
    return c ? initialOf(c->name) : QString();
}

QString ClientDetailHandle::avatarColorName() const
{
    const auto c = client();
    // avatarColor gives an RGBA value; the name is given in HexArgb form, "#AARRGGBB".
    return c ? QColor::fromRgba(avatarColor(c->name)).name(QColor::HexArgb) : QString();
}

QString ClientDetailHandle::typeLabel() const
{
    const auto c = client();
    return c ? label(c->type) : QString();
}

bool ClientDetailHandle::isCompany() const
{
    const auto c = client();
    return c && c->type == ClientType::company;
}

bool ClientDetailHandle::isStarred() const
{
    const auto c = client();
    return c && c->isStarred;
}

QVariantList ClientDetailHandle::infoRows() const
{
    const auto c = client();
    return c ? toVariant(clientInfoRows(*c)) : QVariantList();
}

QVariantList ClientDetailHandle::contactRows() const
{
    const auto c = client();
    return c ? toVariant(companyContactRows(*c)) : QVariantList();
}

// A call made while a write runs, or with no container, is dropped. Each task is kept in running_.
// A failure whose text is empty is reported as "failed".
template <typename Work> void ClientDetailHandle::runWrite(Work work)
{
    di::ProviderContainer* c = container();
    if (writing_ || !c)
        return;
    writing_ = true;
    emit writingChanged();
    // The lambda captures nothing and takes self, c and work as parameters, so they live in the
    // coroutine frame after runWrite returns.
    auto step = [](QPointer<ClientDetailHandle> self, di::ProviderContainer* c, Work work) -> QCoro::Task<void> {
        QString error;
        try {
            co_await work(*c);
        } catch (...) {
            error = di::errorText(std::current_exception());
            if (error.isEmpty())
                error = QStringLiteral("failed");
        }
        // If the handle is gone, no state or signal is touched.
        if (!self)
            co_return;
        self->writing_ = false;
        emit self->writingChanged();
        if (!error.isEmpty())
            emit self->writeFailed(error);
    };
    running_.push_back(step(QPointer<ClientDetailHandle>(this), c, std::move(work)));
}

void ClientDetailHandle::toggleStar()
{
    const auto shown = client();
    if (!shown)
        return;
    // The shown client is copied, so the opposite mark is computed from what the screen showed.
    // Invalidating clientByIdProvider afterwards makes the handle read the stored client again,
    // and isStarred follows.
    runWrite([shown = *shown](di::ProviderContainer& c) -> QCoro::Task<void> {
        co_await c.read(clientsControllerProvider)->setStarred(shown, !shown.isStarred);
        c.invalidate(clientByIdProvider(shown.id));
    });
}

void ClientDetailHandle::remove()
{
    QPointer<ClientDetailHandle> self(this);
    // The id is copied at call time, so a later setClientId does not change which client is
    // deleted. `removed` fires only if the handle still exists; a failure goes to writeFailed
    // through runWrite instead.
    runWrite([id = clientId_, self](di::ProviderContainer& c) -> QCoro::Task<void> {
        co_await c.read(clientsControllerProvider)->remove(id);
        if (self)
            emit self->removed();
    });
}

std::shared_ptr<di::HandleSource> ClientDetailHandle::makeSource(di::ProviderContainer& container)
{
    // The screen shows the stored client, not one kept from an earlier visit.
    container.invalidate(clientByIdProvider(clientId_));
    return di::makeHandleSource(container, clientByIdProvider(clientId_));
}

std::unique_ptr<di::ListSource> ClientCasesListModel::makeSource(di::ProviderContainer& container)
{
    // Invalidated as in ClientDetailHandle::makeSource, so the cases are read again rather than
    // kept from an earlier visit. Unlike the picker, the subtitle pairs the court with the case
    // type, not with the client's name.
    container.invalidate(casesByClientProvider(clientId()));
    return di::makeListSource(container, casesByClientProvider(clientId()),
        { { "caseId", &LegalCase::id }, { "title", [](const LegalCase& c) { return caseCardTitle(c); } },
            { "subtitle",
                [](const LegalCase& c) { return label(c.court) + QStringLiteral(" • ") + label(c.caseType); } },
            { "status", [](const LegalCase& c) { return enumName(c.status); } } },
        &LegalCase::id);
}

} // namespace bervasto

#include "moc_client_detail.cpp"
