#pragma once

// A write that nobody waits for (a tick, an unstar): it runs to its end on its own, and its
// failure stays here, never reaching the event loop.

#include <QCoro/QCoroTask>

namespace bervasto {

namespace detail {
inline QCoro::Task<void> endQuietly(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        // Nobody is waiting: the list simply keeps showing what is stored.
    }
}
} // namespace detail

inline void fireAndForget(QCoro::Task<void> task)
{
    // A task let go of frees itself once it finishes.
    (void)detail::endQuietly(std::move(task));
}

} // namespace bervasto
