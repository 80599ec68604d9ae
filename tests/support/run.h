#pragma once

// Waiting for coroutines and queued work on a local event loop, for tests of every layer.
// (QCoro::waitFor never returns when the task fails, so tests use these.)

#include "bervasto/base/errors.h"
#include "support/printers.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <variant>

namespace bervasto::test {

// A time limit for this machine: `ms` on an idle one, times BERVASTO_TEST_TIME_FACTOR (scripts/test
// sets it from the cores and the load). Only limits scale, never what a test waits for.
inline int scaledMs(int ms)
{
    static const double factor = [] {
        bool ok = false;
        const double f = qEnvironmentVariable("BERVASTO_TEST_TIME_FACTOR").toDouble(&ok);
        return ok && f > 1 ? f : 1.0;
    }();
    return int(ms * factor);
}

inline void app()
{
    Q_ASSERT_X(QCoreApplication::instance(), "tests", "link bervasto_qt_gtest_main");
}

// Runs the event loop until the task completes; rethrows its failure.
template <typename T> T await(QCoro::Task<T>&& task, int timeoutMs = 20000)
{
    app();
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    std::conditional_t<std::is_void_v<T>, std::monostate, std::optional<T>> result;
    auto runner = [&]() -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>)
                co_await task;
            else
                result.emplace(co_await task);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = runner();
    if (!done) {
        QTimer::singleShot(scaledMs(timeoutMs), &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!done)
        throw std::runtime_error("timed out waiting for a task");
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

// The message of the failure the task ends with, or "" when it succeeds.
template <typename T> QString failureOf(QCoro::Task<T>&& task)
{
    try {
        await(std::move(task));
    } catch (const AppException& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QStringLiteral("non-project exception: ") + QString::fromUtf8(e.what());
    }
    return {};
}

// Spins the event loop until the condition holds; false on time-out.
inline bool spinUntil(const std::function<bool()>& condition, int timeoutMs = 20000)
{
    app();
    QElapsedTimer timer;
    timer.start();
    const int limit = scaledMs(timeoutMs);
    while (!condition()) {
        if (timer.elapsed() > limit)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

// Lets queued deliveries run for a moment.
inline void settle(int ms = 50)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace bervasto::test
