#pragma once

#include "features/sync/data/sync_store.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

namespace bervasto {

class Hlc;

// The two halves of synchronisation over a store: a full export of this device's rows, and the
// merge of a received set, last writer wins by stamp.
class SyncEngine {
public:
    // hlc, when given, is raised to the newest stamp each merge wrote, so this device's next edit
    // is stamped above what it received even when its wall clock runs behind.
    SyncEngine(std::shared_ptr<SyncStore> store, QString deviceId, std::shared_ptr<Hlc> hlc = {});

    // Every row with a stamp, deleted ones included, in stamp order, from this device.
    QCoro::Task<ChangeSet> exportSince() const;

    // Merges the set's changes in order and gives how many were written. A change is skipped when
    // its stamp does not parse, its values' "id" or "updated_at" differ from its own, or the local
    // row's stamp is equal or later. Sets are merged one at a time per database. No transaction
    // spans the set: a failing write ends the merge with its failure, the earlier writes stay.
    QCoro::Task<int> applyRemote(ChangeSet set) const;

private:
    std::shared_ptr<SyncStore> store_;
    QString deviceId_;
    std::shared_ptr<Hlc> hlc_;
};

} // namespace bervasto
