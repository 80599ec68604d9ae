/*
 * Stores the record id; an unchanged id does nothing, a new one emits recordIdChanged and reports
 * changed inputs.
 */
#include "features/common/presentation/case_rows_model.h"

namespace bervasto {

void RecordRowsModel::setRecordId(const QString& recordId)
{
    if (recordId_ == recordId)
        return;
    recordId_ = recordId;
    emit recordIdChanged();
    inputsChanged();
}

} // namespace bervasto

#include "moc_case_rows_model.cpp"
