#include "features/sync/application/sync_engine.h"

#include "core/sync/hlc.h"
#include "core/util/background_release.h"
#include "features/common/application/background.h"
#include "features/sync/application/change_set_message.h"
#include "features/sync/application/peer_link.h"
#include "features/sync/domain/change_set_text.h"

#include <deque>

namespace bervasto {

namespace {

// A full export read from the store slice by slice, each message made on a worker from rows that
// are let go of once their text is written.
class StoreExport final : public ExportSource {
public:
    StoreExport(std::shared_ptr<SyncStore> store, QString origin, qsizetype messageBytes)
        : store_(std::move(store))
        , origin_(std::move(origin))
        , messageBytes_(std::max<qsizetype>(messageBytes, 1))
    {
    }
    ~StoreExport() override { releaseInBackground(std::move(waiting_)); }

    QCoro::Task<std::optional<QByteArray>> nextMessage() override
    {
        if (first_) {
            first_ = false;
            co_return std::exchange(firstMessage_, {});
        }
        co_return co_await make();
    }

    // Made ahead, so that a failure to read shows before the link is given the export.
    QCoro::Task<void> prime()
    {
        firstMessage_ = co_await make();
        first_ = true;
    }

private:
    // Rows read and not yet sent, as the store gave them.
    struct Chunk {
        QList<RowChange> changes;
        QList<qsizetype> textBytes;
        qsizetype from = 0;
    };
    // Some rows of a chunk that go in the message under way.
    struct Part {
        QList<RowChange> changes;
        qsizetype from = 0;
        qsizetype to = 0;
    };

    QCoro::Task<std::optional<QByteArray>> make()
    {
        if (finished_)
            co_return std::nullopt;
        while (!cursor_.done && waitingBytes_ < messageBytes_) {
            QCoro::Task<ExportSlice> reading = store_->exportSlice(cursor_, messageBytes_ - waitingBytes_);
            ExportSlice slice = co_await reading;
            cursor_ = slice.next;
            if (slice.changes.isEmpty())
                continue;
            for (const qsizetype length : std::as_const(slice.textBytes))
                waitingBytes_ += length + 1;
            waiting_.push_back(Chunk { std::move(slice.changes), std::move(slice.textBytes), 0 });
        }
        // Only lengths are added up here; the rows are taken apart and written on a worker.
        const qsizetype frame = ChangeSetWriter::setHead(origin_).size() + qsizetype(sizeof ChangeSetWriter::kSetTail)
            - 1 + qsizetype(sizeof lan::kChangeSetPrefix) - 1 + qsizetype(sizeof lan::kChangeSetSuffix) - 1;
        std::vector<Part> parts;
        qsizetype bytes = frame;
        qsizetype count = 0;
        bool full = false;
        while (!waiting_.empty() && !full) {
            Chunk& chunk = waiting_.front();
            Part part { chunk.changes, chunk.from, chunk.from };
            while (part.to < chunk.changes.size()) {
                const qsizetype next = chunk.textBytes[part.to] + (count ? 1 : 0);
                if (count && bytes + next > messageBytes_) {
                    full = true;
                    break;
                }
                bytes += next;
                waitingBytes_ -= chunk.textBytes[part.to] + 1;
                ++part.to;
                ++count;
            }
            chunk.from = part.to;
            if (part.to > part.from)
                parts.push_back(std::move(part));
            if (chunk.from == chunk.changes.size()) {
                releaseInBackground(std::move(chunk.changes));
                waiting_.pop_front();
            }
        }
        // An empty database still sends one (empty) set.
        if (count == 0 && made_) {
            finished_ = true;
            co_return std::nullopt;
        }
        made_ = true;
        if (waiting_.empty() && cursor_.done)
            finished_ = true;
        QCoro::Task<QByteArray> writing = inBackground([origin = origin_, parts = std::move(parts), count]() mutable {
            ChangeSet set { origin, {} };
            set.changes.reserve(count);
            for (Part& part : parts) {
                for (qsizetype i = part.from; i < part.to; ++i)
                    set.changes.append(std::as_const(part.changes)[i]);
                part.changes = {};
            }
            ChangeSetWriter writer(
                std::move(set), 0, count, QByteArray(lan::kChangeSetPrefix), QByteArray(lan::kChangeSetSuffix));
            QByteArray body;
            body.reserve(writer.length());
            while (writer.write(body, writer.length())) { }
            return body;
        });
        co_return co_await writing;
    }

    std::shared_ptr<SyncStore> store_;
    QString origin_;
    qsizetype messageBytes_;
    ExportCursor cursor_;
    // Rows read beyond the last message, for the next one.
    std::deque<Chunk> waiting_;
    qsizetype waitingBytes_ = 0;
    bool made_ = false;
    bool finished_ = false;
    bool first_ = false;
    std::optional<QByteArray> firstMessage_;
};

} // namespace

SyncEngine::SyncEngine(
    std::shared_ptr<SyncStore> store, QString deviceId, std::shared_ptr<Hlc> hlc, qsizetype messageBytes)
    : store_(std::move(store))
    , deviceId_(std::move(deviceId))
    , hlc_(std::move(hlc))
    , messageBytes_(messageBytes)
{
}

QCoro::Task<std::shared_ptr<ExportSource>> SyncEngine::slicedExport() const
{
    auto source = std::make_shared<StoreExport>(store_, deviceId_, messageBytes_);
    QCoro::Task<void> priming = source->prime();
    co_await priming;
    co_return source;
}

QCoro::Task<ChangeSet> SyncEngine::exportSince() const
{
    // The engine may be gone before the rows arrive: keep what the coroutine needs.
    const auto store = store_;
    ChangeSet set;
    set.originDeviceId = deviceId_;
    set.changes = co_await store->changesSince();
    co_return set;
}

QCoro::Task<int> SyncEngine::applyRemote(ChangeSet set) const
{
    const auto store = store_;
    const auto hlc = hlc_;
    const auto guard = co_await store->mergeLock().lock();
    const MergeOutcome outcome = co_await store->mergeNewer(std::move(set.changes));
    // Raised also when a later write failed: the rows before it are stored.
    if (hlc && outcome.newest)
        hlc->receive(*outcome.newest);
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
    co_return outcome.written;
}

QCoro::Task<void> SyncEngine::sendExport(std::shared_ptr<PeerLink> link) const
{
    std::shared_ptr<ExportSource> source = co_await slicedExport();
    QCoro::Task<void> sending = link->sendExport(std::move(source));
    co_await sending;
}

namespace {

// Received sets held at most: one being merged, one waiting for it.
constexpr int kSetsAhead = 2;

QCoro::Task<void> mergeReceived(
    SyncEngine engine, ChangeSet set, std::shared_ptr<bool> live, std::function<void()> merged)
{
    try {
        if (*live)
            co_await engine.applyRemote(std::move(set));
    } catch (...) {
        // A set that does not merge is dropped; the peer's next one is tried.
    }
    merged();
}

} // namespace

QCoro::Task<Subscription> SyncEngine::syncWith(std::shared_ptr<PeerLink> link, std::function<void()> onDone) const
{
    const SyncEngine engine = *this;
    auto live = std::make_shared<bool>(true);
    auto done = std::make_shared<std::function<void()>>(std::move(onDone));
    const auto finish = [done] {
        if (auto callback = std::exchange(*done, nullptr))
            callback();
    };
    // While a set is merged and the next one waits, the link reads no further, so what the peer
    // sends waits in the connection rather than piling up here.
    auto merging = std::make_shared<int>(0);
    const std::weak_ptr<PeerLink> weakLink = link;
    auto received = [engine, live, merging, weakLink](ChangeSet set) {
        if (++*merging == kSetsAhead) {
            if (const auto held = weakLink.lock())
                held->holdReading(true);
        }
        mergeReceived(engine, std::move(set), live, [merging, weakLink] {
            if (--*merging == kSetsAhead - 1) {
                if (const auto held = weakLink.lock())
                    held->holdReading(false);
            }
        });
    };
    Subscription incoming = link->listen(
        std::move(received), [finish](const std::exception_ptr&) { finish(); }, finish);
    Subscription subscription([live, incoming = std::make_shared<Subscription>(std::move(incoming))] {
        *live = false;
        incoming->cancel();
    });
    co_await engine.sendExport(link);
    co_return subscription;
}

} // namespace bervasto
