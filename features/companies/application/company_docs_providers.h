#pragma once

#include "core/db/row_list.h"
#include "core/di/provider.h"

#include <QList>
#include <QString>

#include <memory>

namespace bervasto {

class CompanyDocsRepository;
struct Client;
struct CompanyDocAttachmentMeta;
struct CompanyDocWithClient;
struct CompanyDocument;

// No controller: the paper sheet and its attachments list call the repository.
extern const di::Provider<std::shared_ptr<CompanyDocsRepository>> companyDocsRepositoryProvider;
// Every live paper of a live client, with the client's name; follows writes to either table.
extern const di::StreamProvider<QList<CompanyDocWithClient>> allCompanyDocsProvider;
// The live company clients, by name.
extern const di::StreamProvider<RowList<Client>> companiesProvider;
// A client's live papers in kind order; one watched member per client id.
extern const di::StreamProviderFamily<QList<CompanyDocument>, QString> companyDocsByClientProvider;
// A paper's live attachments, oldest first; one watched member per paper id.
extern const di::StreamProviderFamily<QList<CompanyDocAttachmentMeta>, QString> companyDocAttachmentsProvider;

} // namespace bervasto
