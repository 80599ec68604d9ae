#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace bervasto {

// Ends a stream listener when destroyed (or on cancel()). Move-only.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel)
        : cancel_(std::move(cancel))
    {
    }
    Subscription(Subscription&& other) noexcept
        : cancel_(std::exchange(other.cancel_, nullptr))
    {
    }
    Subscription& operator=(Subscription&& other) noexcept
    {
        if (this != &other) {
            cancel();
            cancel_ = std::exchange(other.cancel_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { cancel(); }

    void cancel()
    {
        if (auto c = std::exchange(cancel_, nullptr))
            c();
    }
    bool active() const { return static_cast<bool>(cancel_); }

private:
    std::function<void()> cancel_;
};

// A cold stream of values: each listen() starts its own production, which goes on until the
// returned Subscription ends. Values and errors are delivered on the thread that called listen()
// (the UI thread), never after the subscription has ended, and never an older value after a newer.
template <typename T> class Stream {
public:
    using DataFn = std::function<void(const T&)>;
    using ErrorFn = std::function<void(std::exception_ptr)>;
    using ListenFn = std::function<Subscription(DataFn, ErrorFn)>;

    Stream() = default;
    explicit Stream(ListenFn listen)
        : listen_(std::make_shared<ListenFn>(std::move(listen)))
    {
    }

    Subscription listen(DataFn onData, ErrorFn onError = {}) const
    {
        if (!listen_)
            return {};
        return (*listen_)(std::move(onData), onError ? std::move(onError) : ErrorFn([](std::exception_ptr) {}));
    }

    bool valid() const { return static_cast<bool>(listen_); }

private:
    std::shared_ptr<const ListenFn> listen_;
};

} // namespace bervasto
