#pragma once

#include "core/db/database_connection.h"

#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QThreadPool>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace bervasto {

// Runs fn on Qt's thread pool and resumes on the calling thread with its result or its failure.
// Give fn copies of what it needs: it must not touch the caller's objects.
template <typename F> auto inBackground(F fn) -> QCoro::Task<std::invoke_result_t<F&>>
{
    using R = std::invoke_result_t<F&>;
    struct Slot {
        std::conditional_t<std::is_void_v<R>, bool, std::optional<R>> value {};
        std::exception_ptr error;
    };
    struct Awaiter {
        F fn;
        std::shared_ptr<Slot> slot;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle)
        {
            QObject* receiver = detail::threadReceiver();
            QThreadPool::globalInstance()->start([fn = std::move(fn), slot = slot, handle, receiver]() mutable {
                try {
                    if constexpr (std::is_void_v<R>)
                        fn();
                    else
                        slot->value.emplace(fn());
                } catch (...) {
                    slot->error = std::current_exception();
                }
                QMetaObject::invokeMethod(
                    receiver, [handle] { handle.resume(); }, Qt::QueuedConnection);
            });
        }
        R await_resume()
        {
            if (slot->error)
                std::rethrow_exception(slot->error);
            if constexpr (!std::is_void_v<R>)
                return std::move(*slot->value);
        }
    };
    // A named awaiter (g++ 12: docs/coroutines.md).
    Awaiter awaiter { std::move(fn), std::make_shared<Slot>() };
    co_return co_await awaiter;
}

} // namespace bervasto
