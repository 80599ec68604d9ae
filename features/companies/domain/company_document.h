#pragma once

#include "features/common/domain/record.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace bervasto {

// One official paper of a company client (commercial register, tax card, trademark, ...). `kind`
// never changes after creation; `court` is free text (not the Court enum); `validTo` (the expiry)
// drives the expiry label and the reminder, whose lead is -1 for none and a month when absent.
struct CompanyDocument {
    BERVASTO_TABLE_RECORD(CompanyDocument, BERVASTO_COLUMNS_COMPANY_DOCUMENTS)

    // A fresh id, the given client and kind, not starred, nothing else.
    static CompanyDocument create(QString clientId, CompanyDocKind kind);
};

// An attached file of a paper, without its bytes. `date` and `mimeType` are never written here.
struct CompanyDocAttachmentMeta {
    BERVASTO_TABLE_RECORD_UNSTARRED(CompanyDocAttachmentMeta, BERVASTO_COLUMNS_COMPANY_DOC_ATTACHMENTS)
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

// The kind's title: "السجل التجاري", "البطاقة الضريبية", ...
QString label(CompanyDocKind kind);

} // namespace bervasto
