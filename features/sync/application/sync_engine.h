#pragma once

#include "bervasto/base/stream.h"
#include "features/sync/data/sync_store.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

namespace bervasto {

class Hlc;
class PeerLink;
class ExportSource;

// The two halves of synchronisation over a store: a full export of this device's rows, and the
// merge of a received set, last writer wins by stamp.
class SyncEngine {
public:
    // The most change set text one message of a full export holds (some 6,000 cases, whose row
    // changes take several times as much memory on each side); a row larger alone goes in a
    // message of its own.
    static constexpr qsizetype kExportMessageBytes = qsizetype(4) * 1024 * 1024;

    // hlc, when given, is raised to the newest stamp each merge wrote, so this device's next edit
    // is stamped above what it received even when its wall clock runs behind. A full export goes
    // in messages of at most messageBytes of change set text each (unless one row is larger).
    SyncEngine(std::shared_ptr<SyncStore> store, QString deviceId, std::shared_ptr<Hlc> hlc = {},
        qsizetype messageBytes = kExportMessageBytes);

    // Every row with a stamp, deleted ones included, in stamp order, from this device.
    QCoro::Task<ChangeSet> exportSince() const;

    // Merges the set's changes in order and gives how many were written. A change is skipped when
    // its stamp does not parse, its values' "id" or "updated_at" differ from its own, or the local
    // row's stamp is equal or later. Sets are merged one at a time per database. No transaction
    // spans the set: a failing write ends the merge with its failure, the earlier writes stay.
    QCoro::Task<int> applyRemote(ChangeSet set) const;

    // A full export read in slices, a table at a time, as the bodies of its messages. The first
    // message is made before it returns, so an export that cannot be read at all fails here.
    QCoro::Task<std::shared_ptr<ExportSource>> slicedExport() const;

    // A full export handed to the link, made message by message as the link takes them.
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
    qsizetype messageBytes_;
};

} // namespace bervasto
