#include "features/companies/data/company_docs_repository.h"

#include "core/db/database_errors.h"
#include "core/util/uuid.h"
#include "features/common/domain/document_too_large_exception.h"

#include <algorithm>
#include <functional>

namespace bervasto {

namespace {

// The deletions of one save or delete: papers, each with its live attachments, in the order read.
struct Cascade {
    QStringList papers;
    QList<QStringList> attachments;

    qsizetype writeCount() const
    {
        qsizetype count = papers.size();
        for (const QStringList& ids : attachments)
            count += ids.size();
        return count;
    }
    friend bool operator==(const Cascade&, const Cascade&) = default;
};

// Plans run on the database's thread: they use table objects of their own, never the database's.
using CascadePlan = std::function<Cascade(const Transaction&)>;

QStringList idsOf(const QList<TypedResult>& rows, const Column<TextType, Nullability::NotNull>& id)
{
    QStringList ids;
    ids.reserve(rows.size());
    for (const TypedResult& row : rows)
        ids.append(row.read(id).value_or(QString()));
    return ids;
}

// The given papers with the live attachments of each.
Cascade withAttachments(const Transaction& tx, QStringList papers)
{
    const CompanyDocAttachmentsTable attachments;
    Cascade cascade { std::move(papers), {} };
    for (const QString& paper : cascade.papers) {
        cascade.attachments.append(
            idsOf(tx.selectOnly(attachments)
                      .addColumns({ &attachments.id })
                      .where(attachments.isDeleted.equals(false) && attachments.companyDocId.equals(paper))
                      .get(),
                attachments.id));
    }
    return cascade;
}

// The client's other live papers of the paper's kind.
CascadePlan otherPapersOfKind(const CompanyDocument& doc)
{
    return [clientId = doc.clientId, kind = doc.kind, id = doc.id](const Transaction& tx) {
        const CompanyDocumentsTable docs;
        const QStringList papers = idsOf(tx.selectOnly(docs)
                                             .addColumns({ &docs.id })
                                             .where(docs.isDeleted.equals(false) && docs.clientId.equals(clientId)
                                                 && docs.kind.equals(kind) && docs.id.notEquals(id))
                                             .get(),
            docs.id);
        return withAttachments(tx, papers);
    };
}

constexpr int kMaxAttempts = 8;

// The deletions the plan finds, then the store if given, in one transaction. Each write has
// its own tick, taken here on the calling thread in the order of the writes (the Hlc is not shared
// with the database's thread). The plan is read again inside the transaction; when another write
// changed it in between, nothing is written and it starts over with fresh ticks.
QCoro::Task<void> runCascade(DataContext context, CascadePlan plan, std::optional<CompanyDocumentsCompanion> store)
{
    co_await context.hlc->ready();
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        // No temporaries inside co_await expressions (g++ 12: docs/coroutines.md).
        auto readPlan = [plan](Transaction& tx) { return plan(tx); };
        QCoro::Task<Cascade> planning = context.database->transaction(readPlan);
        const Cascade planned = co_await planning;
        QStringList stamps;
        for (qsizetype i = 0; i < planned.writeCount(); ++i)
            stamps.append(context.tick());
        std::optional<CompanyDocumentsCompanion> stored = store;
        if (stored)
            stored->updatedAt = context.tick();
        auto write = [plan, planned, stamps, stored, deviceId = context.deviceId](Transaction& tx) {
            if (plan(tx) != planned)
                return false;
            const CompanyDocumentsTable docs;
            const CompanyDocAttachmentsTable attachments;
            qsizetype next = 0;
            for (qsizetype i = 0; i < planned.papers.size(); ++i) {
                tx.update(docs)
                    .where(docs.id.equals(planned.papers[i]))
                    .write(CompanyDocumentsCompanion::softDelete(stamps[next++], deviceId));
                for (const QString& attachment : planned.attachments[i]) {
                    tx.update(attachments)
                        .where(attachments.id.equals(attachment))
                        .write(CompanyDocAttachmentsCompanion::softDelete(stamps[next++], deviceId));
                }
            }
            if (stored)
                tx.into(docs).insertOnConflictUpdate(*stored);
            return true;
        };
        QCoro::Task<bool> writing = context.database->transaction(write);
        if (co_await writing)
            co_return;
    }
    throw DatabaseStateException(QStringLiteral("The company papers kept changing while they were being saved"));
}

} // namespace

Stream<QList<CompanyDocWithClient>> CompanyDocsRepository::watchAllWithClientName() const
{
    const CompanyDocumentsTable& docs = table();
    const ClientsTable& clients = database().clients();
    auto select = database().selectOnly(docs);
    select.addColumns(recordColumns<CompanyDocument>(docs))
        .join({ innerJoin(clients, clients.id.equalsExp(docs.clientId) && clients.isDeleted.equals(false)) })
        .addColumns({ &clients.name })
        .where(live());
    // The mapping runs on the database's thread: copies of the table objects, not references to
    // them. A paper that cannot be read (a kind this version does not know) is left out.
    return select.watchMapped([docs = CompanyDocumentsTable(), clients = ClientsTable()](const TypedResult& row) {
        return CompanyDocWithClient { recordFromResult<CompanyDocument>(row, docs),
            row.read(clients.name).value_or(QString()) };
    });
}

Stream<QList<CompanyDocument>> CompanyDocsRepository::watchByClient(const QString& clientId) const
{
    return mapStream(watchLive(table().clientId.equals(clientId), {}), [](QList<CompanyDocument> papers) {
        std::stable_sort(papers.begin(), papers.end(), [](const CompanyDocument& a, const CompanyDocument& b) {
            if (a.kind != b.kind)
                return enumIndex(a.kind) < enumIndex(b.kind);
            return a.name.value_or(QString()) < b.name.value_or(QString());
        });
        return papers;
    });
}

Stream<QList<CompanyDocAttachmentMeta>> CompanyDocsRepository::watchAttachments(const QString& companyDocId) const
{
    const CompanyDocAttachmentsTable& attachments = database().companyDocAttachments();
    auto select = database().selectOnly(attachments);
    select.addColumns(recordColumns<CompanyDocAttachmentMeta>(attachments))
        .where(attachments.isDeleted.equals(false) && attachments.companyDocId.equals(companyDocId))
        .orderBy({ attachments.addedAt.asc() });
    return select.watchMapped([attachments = CompanyDocAttachmentsTable()](const TypedResult& row) {
        return recordFromResult<CompanyDocAttachmentMeta>(row, attachments);
    });
}

QCoro::Task<std::optional<QByteArray>> CompanyDocsRepository::attachmentBytes(const QString& id) const
{
    return fileBytesOf(database(), database().companyDocAttachments(), id);
}

QCoro::Task<void> CompanyDocsRepository::upsert(const CompanyDocument& doc) const
{
    if (doc.kind == CompanyDocKind::trademark)
        return Repository::upsert(doc);
    // Stamped in runCascade, after the deletions.
    CompanyDocumentsCompanion values;
    writeRecord(doc, values);
    values.deviceId = context().deviceId;
    return runCascade(context(), otherPapersOfKind(doc), std::move(values));
}

QCoro::Task<void> CompanyDocsRepository::deleteById(const QString& id) const
{
    CascadePlan plan = [id](const Transaction& tx) { return withAttachments(tx, { id }); };
    return runCascade(context(), std::move(plan), std::nullopt);
}

QCoro::Task<void> CompanyDocsRepository::deleteAttachment(const QString& id) const
{
    return detail::stamped(context(), [id](const DataContext& c) {
        return c.database->softDelete(c.database->companyDocAttachments(), id, c.tick(), c.deviceId);
    });
}

QCoro::Task<void> CompanyDocsRepository::addAttachment(NewCompanyDocAttachment attachment) const
{
    const qint64 size = attachment.bytes.size();
    if (size > kMaxDocumentBytes)
        return detail::failedTask(DocumentTooLargeException(size));
    CompanyDocAttachmentsCompanion values = CompanyDocAttachmentsCompanion::insert({
        .id = newUuid(),
        .updatedAt = QString(), // stamped when written
        .deviceId = context().deviceId,
        .companyDocId = std::move(attachment.companyDocId),
        .attachmentNumber = attachment.attachmentNumber,
        .date = std::nullopt,
        .validFrom = attachment.validFrom,
        .validTo = attachment.validTo,
        .fileName = std::move(attachment.fileName),
        .mimeType = std::nullopt,
        .sizeBytes = size,
        .bytes = std::move(attachment.bytes),
        .addedAt = std::move(attachment.addedAt),
    });
    return detail::stamped(context(), [values = std::move(values)](const DataContext& c) mutable {
        values.updatedAt = c.tick();
        return c.database->into(c.database->companyDocAttachments()).insert(values);
    });
}

} // namespace bervasto
