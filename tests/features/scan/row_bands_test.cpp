// The scan's loops over bands of rows on Qt's pool: every row once, whatever the count and
// however busy the pool, and a band's failure reaching the caller.

#include "features/documents/scan/row_bands.h"

#include <gtest/gtest.h>

#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <vector>

namespace bervasto::scan {
namespace {

// The global pool with at least four threads for a test, so that bands are handed out even on a
// machine of one or two cores; its own count again afterwards.
class FourPoolThreads {
public:
    FourPoolThreads()
        : before_(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->setMaxThreadCount(std::max(before_, 4));
    }
    ~FourPoolThreads() { QThreadPool::globalInstance()->setMaxThreadCount(before_); }
    FourPoolThreads(const FourPoolThreads&) = delete;
    FourPoolThreads& operator=(const FourPoolThreads&) = delete;

private:
    int before_;
};

// How often each of `count` rows was visited, and whether any band was empty or out of range.
std::vector<int> visits(int count, std::int64_t pixels, bool* badBand)
{
    std::vector<std::atomic<int>> seen(static_cast<std::size_t>(count));
    std::atomic<bool> bad { false };
    forRowBands(count, pixels, [&](int first, int end) {
        if (first < 0 || end > count || first >= end)
            bad = true;
        for (int row = std::max(first, 0); row < std::min(end, count); ++row)
            ++seen[std::size_t(row)];
    });
    *badBand = bad;
    std::vector<int> out;
    out.reserve(seen.size());
    for (const auto& n : seen)
        out.push_back(n.load());
    return out;
}

TEST(RowBandsTest, EveryRowOnceWhateverTheCount)
{
    const FourPoolThreads threads;
    const int poolThreads = QThreadPool::globalInstance()->maxThreadCount();
    // One row, fewer rows than threads, counts about the band size of this pool (four bands a
    // thread) and counts no band size divides.
    for (const int count : { 1, 2, 3, poolThreads * 4 - 1, poolThreads * 4, poolThreads * 4 + 1, 1000, 1601, 3203 }) {
        for (const std::int64_t pixels : { std::int64_t(10), kBandedPixels, std::int64_t(1) << 40 }) {
            SCOPED_TRACE(testing::Message() << count << " rows, " << pixels << " pixels");
            bool badBand = false;
            const std::vector<int> seen = visits(count, pixels, &badBand);
            EXPECT_FALSE(badBand);
            EXPECT_EQ(seen, std::vector<int>(std::size_t(count), 1));
        }
    }
    bool badBand = false;
    EXPECT_TRUE(visits(0, kBandedPixels, &badBand).empty());
    EXPECT_FALSE(badBand);
}

TEST(RowBandsTest, FinishesWhileEveryPoolThreadIsBusy)
{
    // The scan's work itself runs on the pool: with every thread taken, the caller does all bands.
    const FourPoolThreads threads;
    QThreadPool* pool = QThreadPool::globalInstance();
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::atomic<int> blocking { 0 };
    const int poolThreads = pool->maxThreadCount();
    for (int i = 0; i < poolThreads; ++i)
        pool->start([released, &blocking] {
            ++blocking;
            released.wait();
        });
    while (blocking.load() < poolThreads)
        std::this_thread::yield();

    auto banded = std::async(std::launch::async, [] {
        bool badBand = false;
        const std::vector<int> seen = visits(1601, kBandedPixels, &badBand);
        return !badBand && seen == std::vector<int>(1601, 1);
    });
    const bool finished = banded.wait_for(std::chrono::minutes(2)) == std::future_status::ready;
    release.set_value();
    pool->waitForDone();
    ASSERT_TRUE(finished) << "forRowBands waited for pool threads that were all busy";
    EXPECT_TRUE(banded.get());
}

TEST(RowBandsTest, ABandsFailureReachesTheCallerAfterTheOthers)
{
    const FourPoolThreads threads;
    std::atomic<int> rowsDone { 0 };
    EXPECT_THROW(forRowBands(1000, kBandedPixels,
                     [&](int first, int end) {
                         if (first == 0)
                             throw std::runtime_error("band failed");
                         rowsDone += end - first;
                     }),
        std::runtime_error);
    // Every other band ran to its end before the failure was passed on.
    const int firstBandRows = 1000 - rowsDone.load();
    EXPECT_GT(firstBandRows, 0);
    EXPECT_LT(firstBandRows, 1000);
}

} // namespace
} // namespace bervasto::scan
