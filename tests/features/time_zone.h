#pragma once

// Runs a test in a given local time zone and puts the earlier one back afterwards.

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace bervasto::test {

// NOLINTBEGIN(concurrency-mt-unsafe): TZ alone sets the local zone; tests set it while no thread reads the time.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            old_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (old_)
            setenv("TZ", old_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> old_;
};
// NOLINTEND(concurrency-mt-unsafe)

} // namespace bervasto::test
