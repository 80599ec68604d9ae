/*
 * Feeds a case's payments and fee figures to QML. CasePaymentsListModel streams the case's
 * payments as rows, and collected() totals their amounts. CaseFeeLines turns a fee and a collected
 * total into display texts. CaseFeeEditor stores a new fee by reading the current stored case and
 * handing it to the cases controller. A fee arrives from QML as a QVariant, which feeOf reduces to
 * a finite number or to none.
 */
#include "features/payments/presentation/payments_qml.h"

#include "core/di/errors.h"
#include "core/di/qml/qml_adaptors.h"
#include "core/di/qml/qml_scope.h"
#include "core/navigation/screen_registry.h"
#include "core/ui/keep_qml_module.h"
#include "core/util/formats.h"
#include "features/cases/application/cases_controller.h"
#include "features/cases/application/cases_providers.h"
#include "features/common/presentation/amount_sum.h"
#include "features/payments/application/payments_providers.h"
#include "features/payments/domain/payment.h"

#include <QPointer>
#include <QQmlEngine>

#include <cmath>

BERVASTO_KEEP_QML_MODULE(Bervasto_Payments);

namespace bervasto {

namespace {

// A fee that is missing, null, not a number, NaN or infinite counts as none, so the fee line shows
// a dash and no remaining line appears.
std::optional<double> feeOf(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const double fee = value.toDouble(&ok);
    if (!ok || !std::isfinite(fee))
        return std::nullopt;
    return fee;
}

} // namespace

FeeLines feeLinesOf(std::optional<double> fee, double collected)
{
    FeeLines lines;
    lines.feeText = fee ? moneyText(*fee) : QStringLiteral("—");
    lines.collectedText = moneyText(collected);
    if (fee) {
        // Example: a fee of 5000 with 3500 collected leaves 1500, which is due. With 6000
        // collected it leaves -1000, which is shown but not due.
        const double remaining = *fee - collected;
        lines.hasRemaining = true;
        lines.remainingText = moneyText(remaining);
        lines.remainingDue = remaining > 0;
    }
    return lines;
}

QString paymentDetailText(const std::optional<QDateTime>& date, const std::optional<QString>& note)
{
    QStringList parts;
    // The parts are joined with a bullet; with neither a date nor a note the text is empty.
    if (date && date->isValid())
        parts.append(ArabicDateFormatter().mediumDate(*date));
    if (note && !note->isEmpty())
        parts.append(*note);
    return parts.join(QStringLiteral(" • "));
}

double CasePaymentsListModel::collected() const
{
    // Sums the amount role over the model's current rows, so the total follows what the list
    // holds.
    return sumOfRole(*this, QByteArrayLiteral("amount"));
}

std::unique_ptr<di::ListSource> CasePaymentsListModel::makeSource(di::ProviderContainer& container)
{
    // caseId() picks the family member, so each case id watches its own stream, and rows are keyed
    // by payment id.
    return di::makeListSource(container, paymentsByCaseProvider(caseId()),
        { { "paymentId", &Payment::id }, { "amount", &Payment::amount },
            { "amountText", [](const Payment& p) { return moneyText(p.amount); } },
            { "detailText", [](const Payment& p) { return paymentDetailText(p.date, p.note); } } },
        &Payment::id);
}

void CaseFeeLines::setFee(const QVariant& fee)
{
    fee_ = fee;
    update();
}

void CaseFeeLines::setCollected(double collected)
{
    collected_ = collected;
    update();
}

void CaseFeeLines::update()
{
    // Emits only when the derived texts change, so setting an equal fee or total again causes no
    // update.
    const FeeLines next = feeLinesOf(feeOf(fee_), collected_);
    if (next == lines_)
        return;
    lines_ = next;
    emit linesChanged();
}

CaseFeeEditor::CaseFeeEditor(QObject* parent)
    : QObject(parent)
{
}

CaseFeeEditor::CaseFeeEditor(di::ProviderContainer& container, QObject* parent)
    : QObject(parent)
    , container_(&container)
{
}

void CaseFeeEditor::setCaseId(const QString& caseId)
{
    if (caseId_ == caseId)
        return;
    caseId_ = caseId;
    emit caseIdChanged();
}

QString CaseFeeEditor::plainText(const QVariant& fee) const
{
    const std::optional<double> value = feeOf(fee);
    return value ? plainAmountText(*value) : QString();
}

void CaseFeeEditor::store(const QString& text)
{
    // A second store while one runs, or a store with no case set, is dropped without a signal.
    if (saving_ || caseId_.isEmpty())
        return;
    // A container given to the constructor is used first. Otherwise the engine's scope is asked,
    // and a container found there is kept for later stores.
    if (!container_)
        container_ = di::qmlContainerOf(this);
    if (!container_) {
        emit storeFailed(QStringLiteral("No provider container for this editor"));
        return;
    }
    saving_ = true;
    emit savingChanged();
    running_.emplace(run(text));
}

QCoro::Task<void> CaseFeeEditor::run(QString text)
{
    // guard becomes null if the editor is destroyed during an await, and every use of members
    // after an await checks it. The case id is copied before the first await, so a later setCaseId
    // does not change which case is written.
    QPointer<CaseFeeEditor> guard(this);
    di::ProviderContainer& container = *container_;
    const QString id = caseId_;
    try {
        // The case as stored now, so the fee never writes back an older copy of its other fields.
        const auto repository = container.read(casesRepositoryProvider);
        const std::optional<LegalCase> stored = co_await repository->byId(id);
        // When the case no longer exists nothing is written, yet the run still ends with stored().
        if (stored) {
            const auto controller = container.read(casesControllerProvider);
            // Text that parseAmount cannot read is passed on as no value.
            co_await controller->setFee(*stored, parseAmount(text));
            // Invalidated so the provider for this case is rebuilt and reads the stored fee.
            container.invalidate(caseByIdProvider(id));
        }
    } catch (...) {
        // The error text is taken before the guard check; the signals fire only while the editor
        // still exists.
        const QString error = di::errorText(std::current_exception());
        if (guard) {
            saving_ = false;
            emit savingChanged();
            emit storeFailed(error);
        }
        co_return;
    }
    if (!guard)
        co_return;
    saving_ = false;
    emit savingChanged();
    emit stored();
}

void setUpPaymentsFeature(QQmlEngine& engine)
{
    // Registers the module with no screens of its own.
    registerModuleScreens(engine, QStringLiteral("Bervasto.Payments"), {});
}

} // namespace bervasto

#include "moc_payments_qml.cpp"
