#pragma once

// Work over bands of rows on Qt's global thread pool, for the scan's image loops.

#include <cstdint>
#include <functional>

namespace bervasto::scan {

// Below this many pixels a loop runs on the calling thread alone: handing bands out costs more.
inline constexpr std::int64_t kBandedPixels = 250'000;

// Runs fn(first, end) over consecutive bands that cover [0, count) once each, bands writing
// disjoint rows. A job of `pixels` under kBandedPixels runs as one band here; a larger one is
// split into a few bands per pool thread, which the calling thread and the pool's threads take in
// turn. The caller waits only for bands already taken, so it finishes even when every pool thread
// is busy (or is itself a pool thread). The first exception a band throws is rethrown here once
// every taken band is done.
void forRowBands(int count, std::int64_t pixels, const std::function<void(int first, int end)>& fn);

} // namespace bervasto::scan
