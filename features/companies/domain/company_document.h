#pragma once

#include "core/db/enums.h"
#include "features/common/domain/record.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace bervasto {

#define BERVASTO_COMPANY_DOCUMENT_FIELDS(F)                                                                            \
    F(QString, id)                                                                                                     \
    F(QString, clientId) /* the company client; a plain link */                                                        \
    F(CompanyDocKind, kind) /* never changed after creation */                                                         \
    F(std::optional<QString>, number)                                                                                  \
    F(std::optional<QString>, registrationNumber)                                                                      \
    F(std::optional<QString>, renewalNumber)                                                                           \
    F(std::optional<QString>, issuingBody)                                                                             \
    F(std::optional<QString>, filingCenter)                                                                            \
    F(std::optional<QString>, court) /* free text, not the Court enum */                                               \
    F(std::optional<QString>, name) /* trademark name */                                                               \
    F(std::optional<QString>, category) /* trademark class */                                                          \
    F(std::optional<QDateTime>, date)                                                                                  \
    F(std::optional<QDateTime>, validFrom)                                                                             \
    F(std::optional<QDateTime>, validTo) /* expiry: drives the expiry label and the reminder */                        \
    F(std::optional<qint64>, reminderMinutesBefore) /* -1 none; absent: a month */                                     \
    F(std::optional<QString>, notes)                                                                                   \
    F(bool, isStarred)

// One official paper of a company client (commercial register, tax card, trademark, ...).
struct CompanyDocument {
    BERVASTO_RECORD(CompanyDocument, BERVASTO_COMPANY_DOCUMENT_FIELDS)

    // A fresh id, the given client and kind, not starred, nothing else.
    static CompanyDocument create(QString clientId, CompanyDocKind kind);
};

#define BERVASTO_COMPANY_DOC_ATTACHMENT_META_FIELDS(F)                                                                 \
    F(QString, id)                                                                                                     \
    F(QString, companyDocId)                                                                                           \
    F(QString, fileName) /* as picked: the last path component */                                                      \
    F(qint64, sizeBytes)                                                                                               \
    F(QDateTime, addedAt)                                                                                              \
    F(std::optional<QString>, attachmentNumber)                                                                        \
    F(std::optional<QDateTime>, date) /* never written here */                                                         \
    F(std::optional<QDateTime>, validFrom)                                                                             \
    F(std::optional<QDateTime>, validTo)                                                                               \
    F(std::optional<QString>, mimeType) /* never written here */

// An attached file of a paper, without its bytes.
struct CompanyDocAttachmentMeta {
    BERVASTO_RECORD(CompanyDocAttachmentMeta, BERVASTO_COMPANY_DOC_ATTACHMENT_META_FIELDS)
};

#define BERVASTO_COMPANY_DOC_WITH_CLIENT_FIELDS(F)                                                                     \
    F(CompanyDocument, doc)                                                                                            \
    F(QString, clientName)

// A live paper with the name of its live client.
struct CompanyDocWithClient {
    BERVASTO_RECORD(CompanyDocWithClient, BERVASTO_COMPANY_DOC_WITH_CLIENT_FIELDS)
};

// What addAttachment stores: attachmentNumber, validFrom and validTo may be absent.
struct NewCompanyDocAttachment {
    QDateTime addedAt {};
    std::optional<QString> attachmentNumber {};
    QByteArray bytes {};
    QString companyDocId {};
    QString fileName {};
    std::optional<QDateTime> validFrom {};
    std::optional<QDateTime> validTo {};
};

} // namespace bervasto
