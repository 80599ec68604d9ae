/*
 * Wires the payments repository, the controller and the two list streams into the container
 * through the shared feature builders. The controller and both streams are built from
 * paymentsRepositoryProvider. The per-case stream is a family, with one member for each case id.
 */
#include "features/payments/application/payments_providers.h"

#include "features/common/application/feature_providers.h"
#include "features/payments/application/payments_controller.h"

namespace bervasto {

const di::Provider<std::shared_ptr<PaymentsRepository>> paymentsRepositoryProvider { "paymentsRepositoryProvider",
    repositoryBuild<PaymentsRepository> };
const di::Provider<std::shared_ptr<PaymentsController>> paymentsControllerProvider { "paymentsControllerProvider",
    controllerBuild<PaymentsController, paymentsRepositoryProvider> };
const di::StreamProviderFamily<QList<Payment>, QString> paymentsByCaseProvider { "paymentsByCaseProvider",
    listFamilyBuild<paymentsRepositoryProvider, &PaymentsRepository::watchByCase> };
const di::StreamProvider<QList<Payment>> allPaymentsProvider { "allPaymentsProvider",
    listBuild<paymentsRepositoryProvider, &PaymentsRepository::watchAll> };

} // namespace bervasto
