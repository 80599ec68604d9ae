#pragma once

#include "features/sync/domain/row_change.h"

#include <QCoro/QCoroTask>

namespace bervasto {

// A change set's JSON text and back, made on a worker thread: a set that carries documents is
// tens of megabytes. Decoding fails as ChangeSet::fromJsonBytes does.
QCoro::Task<QByteArray> encodeChangeSet(ChangeSet set);
QCoro::Task<ChangeSet> decodeChangeSet(QByteArray json);

} // namespace bervasto
