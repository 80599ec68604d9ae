#pragma once

#include "core/util/clock.h"

namespace bervasto::test {

// A clock the test sets by hand; it never moves on its own.
class FakeClock final : public Clock {
public:
    explicit FakeClock(qint64 millis = 0)
        : now_(QDateTime::fromMSecsSinceEpoch(millis))
    {
    }
    QDateTime now() const override { return now_; }
    void setMillis(qint64 millis) { now_ = QDateTime::fromMSecsSinceEpoch(millis); }
    void set(const QDateTime& now) { now_ = now; }
    void advanceMillis(qint64 millis) { now_ = now_.addMSecs(millis); }

private:
    QDateTime now_;
};

} // namespace bervasto::test
