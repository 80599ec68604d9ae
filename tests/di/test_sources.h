#pragma once

#include "bervasto/base/stream.h"

#include <coroutine>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

namespace bervasto::test {

// A hot source of values the test pushes by hand, seen as a Stream. It counts how often it was
// listened to and how many listeners it has now. With replay on, a new listener gets the latest
// value at once (as a watched query delivers its current result).
template <typename T> class Subject {
public:
    explicit Subject(bool replay = false) { state_->replay = replay; }

    Stream<T> stream() const
    {
        return Stream<T>([state = state_](typename Stream<T>::DataFn onData, typename Stream<T>::ErrorFn onError) {
            const int id = ++state->nextId;
            ++state->listens;
            state->listeners.emplace(id, Listener { onData, std::move(onError) });
            if (state->replay && state->latest)
                onData(*state->latest);
            return Subscription([weak = std::weak_ptr<State>(state), id] {
                if (const auto s = weak.lock())
                    s->listeners.erase(id);
            });
        });
    }

    void push(const T& value)
    {
        state_->latest = value;
        const auto listeners = state_->listeners;
        for (const auto& [id, listener] : listeners)
            if (state_->listeners.count(id))
                listener.onData(value);
    }

    void fail(std::exception_ptr error)
    {
        const auto listeners = state_->listeners;
        for (const auto& [id, listener] : listeners)
            if (state_->listeners.count(id))
                listener.onError(error);
    }

    int listenerCount() const { return static_cast<int>(state_->listeners.size()); }
    int listenCount() const { return state_->listens; }

private:
    struct Listener {
        typename Stream<T>::DataFn onData;
        typename Stream<T>::ErrorFn onError;
    };
    struct State {
        std::map<int, Listener> listeners;
        std::optional<T> latest;
        int nextId = 0;
        int listens = 0;
        bool replay = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Asynchronous results the test releases by hand: `co_await gate.wait()` suspends until release()
// or fail() resumes the oldest waiter. Waiters still pending when the gate goes fail, so that no
// coroutine frame is left suspended for ever.
template <typename T> class Gate {
public:
    Gate() = default;
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;
    ~Gate()
    {
        while (!waiters_.empty())
            fail(std::make_exception_ptr(std::runtime_error("the gate closed")));
    }

    class Awaiter {
    public:
        explicit Awaiter(Gate* gate)
            : gate_(gate)
        {
        }
        bool await_ready() const { return false; }
        void await_suspend(std::coroutine_handle<> handle) { gate_->waiters_.push_back({ handle, this }); }
        T await_resume()
        {
            if (error_)
                std::rethrow_exception(error_);
            return std::move(*result_);
        }

    private:
        friend class Gate;
        Gate* gate_;
        std::optional<T> result_;
        std::exception_ptr error_;
    };

    Awaiter wait() { return Awaiter(this); }

    void release(T value)
    {
        const Waiter w = pop();
        w.awaiter->result_ = std::move(value);
        w.handle.resume();
    }

    void fail(const std::exception_ptr& error)
    {
        const Waiter w = pop();
        w.awaiter->error_ = error;
        w.handle.resume();
    }

    int pending() const { return static_cast<int>(waiters_.size()); }

private:
    struct Waiter {
        std::coroutine_handle<> handle;
        Awaiter* awaiter;
    };
    Waiter pop()
    {
        if (waiters_.empty())
            std::terminate(); // a test released more than it started
        const Waiter w = waiters_.front();
        waiters_.pop_front();
        return w;
    }
    std::deque<Waiter> waiters_;
};

} // namespace bervasto::test
