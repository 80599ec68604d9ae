#pragma once

// Waiting for a provider's list in the benchmarks.

#include "core/di/container.h"
#include "support/run.h"

namespace bervasto::bench {

// A provider's settled list, once it has one of the given size.
template <typename P> auto waitForList(di::ProviderContainer& container, const P& provider, qsizetype size)
{
    test::spinUntil([&] {
        const auto state = container.read(provider);
        return !state.loading && state.value && state.value->size() == size;
    });
    return *container.read(provider).value;
}

} // namespace bervasto::bench
