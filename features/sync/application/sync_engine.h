#pragma once

#include "bervasto/base/stream.h"
#include "features/sync/data/sync_store.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

namespace bervasto {

class Hlc;
class PeerLink;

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

    // A full export handed to the link.
    QCoro::Task<void> sendExport(std::shared_ptr<PeerLink> link) const;

    // Runs the exchange on an authenticated link: every change set the peer sends is merged (a
    // failed merge is dropped; the next set is tried afresh), and the peer gets one full export.
    // onDone runs once when the peer's stream ends or fails. Listening starts before the export,
    // so nothing the peer sends is missed; a failing export or send fails the task, after which
    // the caller closes the link. Cancelling the subscription stops the merging of later sets.
    QCoro::Task<Subscription> syncWith(std::shared_ptr<PeerLink> link, std::function<void()> onDone) const;

private:
    std::shared_ptr<SyncStore> store_;
    QString deviceId_;
    std::shared_ptr<Hlc> hlc_;
};

} // namespace bervasto
