/*
 * Converts between a stored payment and the payment sheet's form, and sets up the editor that
 * reads, writes and removes payments through the payments providers. The form keeps the amount as
 * text. paymentToStore parses it back and throws when it cannot be read, the same test validate()
 * applies.
 */
#include "features/payments/presentation/payment_editor.h"

#include "bervasto/base/errors.h"
#include "core/util/formats.h"
#include "features/payments/application/payments_controller.h"
#include "features/payments/application/payments_providers.h"

namespace bervasto {

PaymentForm paymentFormOf(const Payment& p)
{
    PaymentForm form { .amount = plainAmountText(p.amount), .note = p.note.value_or(QString()), .date = {} };
    if (p.date && p.date->isValid())
        form.date = p.date->toLocalTime().date();
    return form;
}

Payment paymentToStore(const std::optional<Payment>& loaded, const QString& caseId, const PaymentForm& form)
{
    const std::optional<double> amount = parseAmount(form.amount);
    // An amount that cannot be read throws InvalidArgumentException, so nothing is built to store.
    if (!amount)
        throw InvalidArgumentException(QStringLiteral("The payment has no amount"));
    // A new payment gets its id here. An existing one keeps its id, case and star, and the caseId
    // argument is then unused.
    Payment out = loaded ? *loaded : Payment::create(caseId, *amount);
    out.amount = *amount;
    // Example: a payment stored at 14:30 on the same day as the one picked keeps 14:30. Picking
    // another day gives that day's local 00:00.
    out.date = keptDay(loaded ? loaded->date : std::nullopt,
        form.date ? std::optional<QDateTime>(form.date->startOfDay()) : std::nullopt);
    out.note = trimmedOrAbsent(form.note);
    return out;
}

PaymentEditor::PaymentEditor(QObject* parent)
    : RecordEditorFlow(parent)
{
}

PaymentEditor::PaymentEditor(di::ProviderContainer& container, QObject* parent)
    : RecordEditorFlow(container, parent)
{
}

void PaymentEditor::setCaseId(const QString& caseId)
{
    // An unchanged id emits nothing, so bindings on the input are not woken again.
    if (caseId_ == caseId)
        return;
    caseId_ = caseId;
    emit inputChanged();
}

void PaymentEditor::setDay(int year, int month, int day)
{
    const QDate picked(year, month, day);
    // An impossible day, such as 2023-02-30, is ignored and the form keeps its current day.
    if (picked.isValid())
        change(form_.date, std::optional<QDate>(picked));
}

bool PaymentEditor::validate()
{
    return parseAmount(form_.amount).has_value();
}

const RecordEditing<Payment, PaymentForm> PaymentEditor::editing {
    .read = readingThrough<Payment>(paymentsRepositoryProvider),
    .write = addingThrough(paymentsControllerProvider),
    .formOf = paymentFormOf,
    .remove = removingThrough(paymentsControllerProvider),
};

} // namespace bervasto

#include "moc_payment_editor.cpp"
