#include "features/common/presentation/case_rows_model.h"

namespace bervasto {

void CaseRowsModel::setCaseId(const QString& caseId)
{
    if (caseId_ == caseId)
        return;
    caseId_ = caseId;
    emit caseIdChanged();
    inputsChanged();
}

void ClientRowsModel::setClientId(const QString& clientId)
{
    if (clientId_ == clientId)
        return;
    clientId_ = clientId;
    emit clientIdChanged();
    inputsChanged();
}

} // namespace bervasto

#include "moc_case_rows_model.cpp"
