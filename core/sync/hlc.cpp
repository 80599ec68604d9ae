#include "core/sync/hlc.h"

#include "bervasto/base/errors.h"
#include "core/util/integers.h"

#include <limits>

namespace bervasto {

QString HlcTimestamp::toString() const
{
    return QString::number(millis_) + u':' + QString::number(counter_) + u':' + node_;
}

HlcTimestamp HlcTimestamp::parse(QStringView text)
{
    const auto parts = text.split(u':');
    if (parts.size() != 3)
        throw FormatException(QStringLiteral("Invalid HLC timestamp: ") + text.toString());
    const qint64 millis = parseInt64(parts[0]);
    const qint64 counter = parseInt64(parts[1]);
    return HlcTimestamp(millis, counter, parts[2].toString());
}

int HlcTimestamp::compareTo(const HlcTimestamp& other) const
{
    if (millis_ != other.millis_)
        return millis_ < other.millis_ ? -1 : 1;
    if (counter_ != other.counter_)
        return counter_ < other.counter_ ? -1 : 1;
    const int c = QStringView(node_).compare(other.node_, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

Hlc::Hlc(std::shared_ptr<const Clock> clock, QString nodeId)
    : clock_(std::move(clock))
    , nodeId_(std::move(nodeId))
{
}

qint64 Hlc::wallMillis() const
{
    // QDateTime holds whole milliseconds, so this is already the floor.
    return clock_->now().toMSecsSinceEpoch();
}

HlcTimestamp Hlc::tick()
{
    const qint64 now = wallMillis();
    if (now > lastMillis_) {
        lastMillis_ = now;
        counter_ = 0;
    } else {
        ++counter_;
    }
    return HlcTimestamp(lastMillis_, counter_, nodeId_);
}

void Hlc::receive(const HlcTimestamp& stamp)
{
    qint64 millis = stamp.millis();
    qint64 counter = stamp.counter();
    const qint64 now = wallMillis();
    const qint64 cap = now > std::numeric_limits<qint64>::max() - kMaxAheadMillis ? now : now + kMaxAheadMillis;
    if (millis > cap) {
        millis = cap;
        counter = 0;
    }
    // Keep room for the next tick's increment.
    counter = std::min(counter, std::numeric_limits<qint64>::max() - 1);
    if (millis > lastMillis_) {
        lastMillis_ = millis;
        counter_ = counter;
    } else if (millis == lastMillis_ && counter > counter_) {
        counter_ = counter;
    }
}

void Hlc::release(const std::optional<HlcTimestamp>& newest)
{
    if (newest)
        receive(*newest);
    held_ = false;
    // Each write takes its tick as it resumes, so their stamps rise in the order they were issued.
    while (!waiting_.empty()) {
        const std::coroutine_handle<> next = waiting_.front();
        waiting_.pop_front();
        next.resume();
    }
}

} // namespace bervasto
