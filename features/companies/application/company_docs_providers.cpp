/*
 * Defines the company papers' providers: one repository built by repositoryBuild, and four streams
 * that each subscribe to a repository watch method through listBuild or, for the per-id families,
 * listFamilyBuild.
 */
#include "features/companies/application/company_docs_providers.h"

#include "features/clients/application/clients_providers.h"
#include "features/clients/data/clients_repository.h"
#include "features/common/application/feature_providers.h"
#include "features/companies/data/company_docs_repository.h"

namespace bervasto {

const di::Provider<std::shared_ptr<CompanyDocsRepository>> companyDocsRepositoryProvider {
    "companyDocsRepositoryProvider", repositoryBuild<CompanyDocsRepository>
};
const di::StreamProvider<QList<CompanyDocWithClient>> allCompanyDocsProvider { "allCompanyDocsProvider",
    listBuild<companyDocsRepositoryProvider, &CompanyDocsRepository::watchAllWithClientName> };
// The companies list comes from the clients repository, not the papers repository.
const di::StreamProvider<RowList<Client>> companiesProvider { "companiesProvider",
    listBuild<clientsRepositoryProvider, &ClientsRepository::watchCompanies> };
// The family argument is the client id handed to watchByClient, so each id gets its own stream;
// the attachments family below works the same way with the paper id.
const di::StreamProviderFamily<QList<CompanyDocument>, QString> companyDocsByClientProvider {
    "companyDocsByClientProvider", listFamilyBuild<companyDocsRepositoryProvider, &CompanyDocsRepository::watchByClient>
};
const di::StreamProviderFamily<QList<CompanyDocAttachmentMeta>, QString> companyDocAttachmentsProvider {
    "companyDocAttachmentsProvider",
    listFamilyBuild<companyDocsRepositoryProvider, &CompanyDocsRepository::watchAttachments>
};

} // namespace bervasto
