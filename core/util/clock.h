#pragma once

#include <QDateTime>

namespace bervasto {

// The one injectable source of "now". Code never asks the system for the time directly.
class Clock {
public:
    virtual ~Clock() = default;
    // The current date-time in local time.
    virtual QDateTime now() const = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

} // namespace bervasto
