#pragma once

#include <QThreadPool>

#include <utility>

namespace bervasto {

// Lets go of a value on Qt's thread pool: freeing a large one (an export with its documents, tens
// of thousands of rows) is no work for the UI thread. Where others still share it, nothing is freed.
template <typename T> void releaseInBackground(T value)
{
    QThreadPool::globalInstance()->start([value = std::move(value)]() mutable { T gone = std::move(value); });
}

} // namespace bervasto
