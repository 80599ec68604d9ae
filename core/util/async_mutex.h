#pragma once

#include <QTimer>

#include <coroutine>
#include <deque>

namespace bervasto {

// Runs coroutine sections one at a time on the UI thread: `auto guard = co_await mutex.lock();`.
// The next waiter resumes from the event loop, never inside the releasing call.
class AsyncMutex {
public:
    class Guard {
    public:
        explicit Guard(AsyncMutex* mutex)
            : mutex_(mutex)
        {
        }
        Guard(Guard&& other) noexcept
            : mutex_(std::exchange(other.mutex_, nullptr))
        {
        }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        Guard& operator=(Guard&&) = delete;
        ~Guard()
        {
            if (mutex_)
                mutex_->unlock();
        }

    private:
        AsyncMutex* mutex_;
    };

    struct Awaiter {
        AsyncMutex* mutex;
        bool await_ready() const noexcept
        {
            if (mutex->locked_)
                return false;
            mutex->locked_ = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> handle) { mutex->waiters_.push_back(handle); }
        Guard await_resume() const noexcept { return Guard(mutex); }
    };

    Awaiter lock() { return Awaiter { this }; }
    bool isLocked() const { return locked_; }

private:
    void unlock()
    {
        if (waiters_.empty()) {
            locked_ = false;
            return;
        }
        // Ownership passes straight to the next waiter.
        const std::coroutine_handle<> next = waiters_.front();
        waiters_.pop_front();
        QTimer::singleShot(0, [next] { next.resume(); });
    }

    bool locked_ = false;
    std::deque<std::coroutine_handle<>> waiters_;
};

} // namespace bervasto
