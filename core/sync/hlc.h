#pragma once

#include "core/util/clock.h"

#include <QHashFunctions>
#include <QString>

#include <coroutine>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace bervasto {

// One stamp of a hybrid logical clock: "millis:counter:node". The numbers have no leading zeros,
// so two texts do not sort in stamp order: compare parsed stamps only.
class HlcTimestamp {
public:
    HlcTimestamp(qint64 millis, qint64 counter, QString node)
        : millis_(millis)
        , counter_(counter)
        , node_(std::move(node))
    {
    }

    qint64 millis() const { return millis_; }
    qint64 counter() const { return counter_; }
    const QString& node() const { return node_; }

    QString toString() const;
    // Throws FormatException: "Invalid HLC timestamp: " + text unless there are exactly three
    // ":"-separated parts, or the integer parser's error for a non-numeric first or second part.
    static HlcTimestamp parse(QStringView text);

    // Milliseconds, then counter, then node by UTF-16 code units.
    int compareTo(const HlcTimestamp& other) const;

    friend bool operator==(const HlcTimestamp&, const HlcTimestamp&) = default;
    friend auto operator<=>(const HlcTimestamp& a, const HlcTimestamp& b) { return a.compareTo(b) <=> 0; }
    // A hidden friend, so that it does not hide Qt's qHash overloads inside our namespace.
    friend size_t qHash(const HlcTimestamp& stamp, size_t seed = 0)
    {
        return qHashMulti(seed, stamp.millis_, stamp.counter_, stamp.node_);
    }

private:
    qint64 millis_;
    qint64 counter_;
    QString node_;
};

// This device's hybrid logical clock: one per run, shared by every repository.
class Hlc {
public:
    Hlc(std::shared_ptr<const Clock> clock, QString nodeId);

    // A stamp strictly above every stamp this clock issued before, and above every stamp it
    // received (within the cap below).
    HlcTimestamp tick();

    // Lets a stamp this device received or already holds raise the clock, so later local edits
    // are stamped above it even when our wall clock runs behind. A stamp more than 24 hours ahead
    // of our wall clock raises it only to now + 24 h, so one far-future row cannot freeze us.
    void receive(const HlcTimestamp& stamp);

    // The clock seed: from hold() until release(), writes wait in ready() before they take a
    // tick, so no stamp is taken from the wall clock alone while the newest stamp the device holds
    // is still being read. release() raises the clock to that stamp (when there is one) and lets
    // the waiting writes go on, in the order they came. Without hold() nothing waits.
    void hold() { held_ = true; }
    void release(const std::optional<HlcTimestamp>& newest);
    bool held() const { return held_; }

    class ReadyAwaiter {
    public:
        explicit ReadyAwaiter(Hlc& hlc)
            : hlc_(hlc)
        {
        }
        bool await_ready() const noexcept { return !hlc_.held_; }
        void await_suspend(std::coroutine_handle<> waiting) { hlc_.waiting_.push_back(waiting); }
        void await_resume() const noexcept { }

    private:
        Hlc& hlc_;
    };
    // co_await hlc.ready() before a write's tick.
    ReadyAwaiter ready() { return ReadyAwaiter(*this); }

    const QString& nodeId() const { return nodeId_; }
    qint64 lastMillis() const { return lastMillis_; }
    qint64 counter() const { return counter_; }

    static constexpr qint64 kMaxAheadMillis = 24LL * 60 * 60 * 1000;

private:
    qint64 wallMillis() const;

    std::shared_ptr<const Clock> clock_;
    QString nodeId_;
    qint64 lastMillis_ = 0;
    qint64 counter_ = 0;
    bool held_ = false;
    std::deque<std::coroutine_handle<>> waiting_;
};

} // namespace bervasto

template <> struct std::hash<bervasto::HlcTimestamp> {
    size_t operator()(const bervasto::HlcTimestamp& stamp) const noexcept { return qHash(stamp); }
};
