#pragma once

#include "core/di/provider.h"

#include <QList>
#include <QString>

#include <memory>

namespace bervasto {

class PaymentsRepository;
class PaymentsController;
struct Payment;

extern const di::Provider<std::shared_ptr<PaymentsRepository>> paymentsRepositoryProvider;
extern const di::Provider<std::shared_ptr<PaymentsController>> paymentsControllerProvider;
// A case's live payments, newest first, undated last; one watched member per case id.
extern const di::StreamProviderFamily<QList<Payment>, QString> paymentsByCaseProvider;
// Every live payment; follows every write.
extern const di::StreamProvider<QList<Payment>> allPaymentsProvider;

} // namespace bervasto
