#include "features/reminders/domain/company_doc_kind_labels.h"

#include "features/companies/domain/company_document.h"

namespace bervasto {

QString reminderKindLabel(CompanyDocKind kind)
{
    // The same names the company papers show everywhere.
    return label(kind);
}

} // namespace bervasto
