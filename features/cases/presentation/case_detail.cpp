#include "features/cases/presentation/case_detail.h"

#include "core/db/enums.h"
#include "core/di/errors.h"
#include "core/di/qml/qml_adaptors.h"
#include "core/util/formats.h"
#include "features/cases/application/cases_controller.h"
#include "features/cases/application/cases_providers.h"
#include "features/cases/presentation/case_list.h"
#include "features/clients/application/clients_providers.h"
#include "features/documents/application/documents_providers.h"
#include "features/documents/domain/document.h"
#include "features/expenses/application/expenses_providers.h"
#include "features/expenses/domain/expense.h"
#include "features/payments/application/payments_providers.h"
#include "features/payments/domain/payment.h"
#include "features/sessions/application/sessions_providers.h"
#include "features/sessions/domain/session.h"

#include <QPointer>
#include <QVariantList>

namespace bervasto {

namespace {

// The view of the case lookup with the clients, and what the case's sections hold now: watching
// them here keeps their counts current for the delete question.
const di::ProviderFamily<CaseDetailLookup, QString> caseDetailProvider { "caseDetailProvider",
    [](di::Ref ref, const QString& id) {
        const auto found = ref.watch(caseByIdProvider(id));
        const RowList<Client> clients = ref.watch(allClientsProvider).valueOr({});
        const qsizetype linked = ref.watch(sessionsByCaseProvider(id)).valueOr({}).size()
            + ref.watch(expensesByCaseProvider(id)).valueOr({}).size()
            + ref.watch(paymentsByCaseProvider(id)).valueOr({}).size()
            + ref.watch(documentsByCaseProvider(id)).valueOr({}).size();
        CaseDetailLookup lookup;
        lookup.linkedItems = linked;
        if (found.error) {
            lookup.state = CaseDetailHandle::Error;
            lookup.error = di::errorText(found.error);
        } else if (found.value && !*found.value) {
            lookup.state = CaseDetailHandle::Missing;
        } else if (found.value) {
            lookup.state = CaseDetailHandle::Case;
            lookup.view = caseDetailView(**found.value, clients);
        }
        return lookup;
    } };

} // namespace

QVariantList CaseDetailView::detailList() const
{
    QVariantList out;
    out.reserve(details.size());
    for (const CaseDetailField& d : details)
        out.append(QVariant::fromValue(d));
    return out;
}

CaseDetailView caseDetailView(const LegalCase& c, const RowList<Client>& clients)
{
    QString clientName = QStringLiteral("—");
    if (c.clientId) {
        for (const Client& client : clients) {
            if (client.id == *c.clientId) {
                clientName = client.name;
                break;
            }
        }
    }
    QList<CaseDetailField> details { { QStringLiteral("صفة الموكل"), label(c.clientRole) } };
    const auto optionalField = [&details](const char* name, const std::optional<QString>& value) {
        if (value)
            details.append({ QString::fromUtf8(name), *value });
    };
    optionalField("رقم الملف", c.fileNumber);
    optionalField("الدائرة", c.circuit);
    optionalField("الموضوع", c.subject);
    optionalField("صفة الخصم", c.opponentRole);
    return { .caseId = c.id,
        .title = caseCardTitle(c),
        .status = enumName(c.status),
        .courtLabel = label(c.court),
        .caseTypeLabel = label(c.caseType),
        .clientName = clientName,
        .opponentName = c.opponentName.value_or(QString()),
        .details = details,
        .starred = c.isStarred,
        .fee = c.feeAmount };
}

QString caseDeleteMessage(qsizetype linkedItems)
{
    QString last = QStringLiteral("لا يمكن التراجع عن هذا الإجراء.");
    if (linkedItems <= 0)
        return last;
    return QStringLiteral("للدعوى ") + arabicNumber(linkedItems)
        + QStringLiteral(" عنصر مرتبط (جلسات ومصاريف وأتعاب ومستندات) ستبقى محفوظة. ") + last;
}

void CaseDetailHandle::setCaseId(const QString& caseId)
{
    if (caseId_ == caseId)
        return;
    caseId_ = caseId;
    emit caseIdChanged();
    inputsChanged();
}

CaseDetailLookup CaseDetailHandle::lookup() const
{
    return value().value<CaseDetailLookup>();
}

CaseDetailHandle::State CaseDetailHandle::state() const
{
    return lookup().state;
}

CaseDetailView CaseDetailHandle::view() const
{
    return lookup().view;
}

QString CaseDetailHandle::failure() const
{
    return lookup().error;
}

bool CaseDetailHandle::starred() const
{
    return lookup().view.starred;
}

QString CaseDetailHandle::deleteMessage() const
{
    return caseDeleteMessage(lookup().linkedItems);
}

std::shared_ptr<di::HandleSource> CaseDetailHandle::makeSource(di::ProviderContainer& container)
{
    // A screen that opens reads its case again: an older read may have been kept.
    container.invalidate(caseByIdProvider(caseId_));
    return di::makeHandleSource(container, caseDetailProvider(caseId_));
}

void CaseDetailHandle::setBusy(bool busy)
{
    if (busy_ == busy)
        return;
    busy_ = busy;
    emit busyChanged();
}

void CaseDetailHandle::toggleStar()
{
    di::ProviderContainer* c = container();
    if (!c || busy_ || caseId_.isEmpty())
        return;
    setBusy(true);
    running_.emplace(star(*c, caseId_));
}

void CaseDetailHandle::deleteCase()
{
    di::ProviderContainer* c = container();
    if (!c || busy_ || caseId_.isEmpty())
        return;
    setBusy(true);
    running_.emplace(remove(*c, caseId_));
}

QCoro::Task<void> CaseDetailHandle::star(di::ProviderContainer& container, QString id)
{
    QPointer<CaseDetailHandle> guard(this);
    try {
        const auto held = container.read(caseByIdProvider(id));
        if (held.value && *held.value) {
            const LegalCase shown = **held.value;
            const auto controller = container.read(casesControllerProvider);
            co_await controller->setStarred(shown, !shown.isStarred);
            container.invalidate(caseByIdProvider(id));
        }
    } catch (...) {
        const QString error = di::errorText(std::current_exception());
        if (guard) {
            setBusy(false);
            emit actionFailed(error);
        }
        co_return;
    }
    if (guard)
        setBusy(false);
}

QCoro::Task<void> CaseDetailHandle::remove(di::ProviderContainer& container, QString id)
{
    QPointer<CaseDetailHandle> guard(this);
    try {
        const auto controller = container.read(casesControllerProvider);
        co_await controller->remove(id);
    } catch (...) {
        const QString error = di::errorText(std::current_exception());
        if (guard) {
            setBusy(false);
            emit actionFailed(error);
        }
        co_return;
    }
    if (!guard)
        co_return;
    setBusy(false);
    emit deleted();
}

} // namespace bervasto

#include "moc_case_detail.cpp"
