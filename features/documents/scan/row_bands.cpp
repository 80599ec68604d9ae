#include "features/documents/scan/row_bands.h"

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace bervasto::scan {

namespace {

// Enough bands per thread that one slow thread (the machine is shared) holds up little.
constexpr int kBandsPerThread = 4;

// What the caller and the tasks share. A task the pool starts after the last band was taken
// touches only this (it holds a reference), never the caller's fn, which may be gone by then.
struct Bands {
    const std::function<void(int, int)>* fn = nullptr;
    int count = 0;
    int size = 0;
    int bands = 0;
    std::atomic<int> next { 0 };
    std::mutex mutex;
    std::condition_variable allDone;
    int done = 0;
    std::exception_ptr error;

    void take()
    {
        for (;;) {
            const int band = next.fetch_add(1, std::memory_order_relaxed);
            if (band >= bands)
                return;
            std::exception_ptr failure;
            try {
                const int first = band * size;
                (*fn)(first, std::min(count, first + size));
            } catch (...) {
                failure = std::current_exception();
            }
            const std::lock_guard lock(mutex);
            if (failure && !error)
                error = failure;
            if (++done == bands)
                allDone.notify_all();
        }
    }
};

} // namespace

void forRowBands(int count, std::int64_t pixels, const std::function<void(int, int)>& fn)
{
    if (count <= 0)
        return;
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool ? std::max(1, pool->maxThreadCount()) : 1;
    if (pixels < kBandedPixels || threads == 1 || count == 1) {
        fn(0, count);
        return;
    }
    auto shared = std::make_shared<Bands>();
    shared->fn = &fn;
    shared->count = count;
    const int wanted = std::min(count, threads * kBandsPerThread);
    shared->size = (count + wanted - 1) / wanted;
    shared->bands = (count + shared->size - 1) / shared->size;
    const int helpers = std::min(threads, shared->bands) - 1;
    for (int i = 0; i < helpers; ++i) {
        try {
            pool->start([shared] { shared->take(); });
        } catch (...) {
            break; // the bands it would have taken are left to the others
        }
    }
    shared->take();
    std::unique_lock lock(shared->mutex);
    shared->allDone.wait(lock, [&] { return shared->done == shared->bands; });
    if (shared->error)
        std::rethrow_exception(shared->error);
}

} // namespace bervasto::scan
