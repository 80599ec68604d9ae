#pragma once

#include "bervasto/base/stream.h"

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace bervasto {

// A stream of fn(value) for every value of the source; errors pass through, and a failing fn
// becomes the stream's error for that value.
template <typename From, typename F> auto mapStream(Stream<From> source, F fn)
{
    using To = std::decay_t<std::invoke_result_t<const F&, const From&>>;
    return Stream<To>([source = std::move(source), fn = std::move(fn)](
                          typename Stream<To>::DataFn onData, typename Stream<To>::ErrorFn onError) {
        return source.listen(
            [fn, onData, onError](const From& value) {
                std::optional<To> mapped;
                try {
                    mapped.emplace(fn(value));
                } catch (...) {
                    onError(std::current_exception());
                    return;
                }
                onData(*mapped);
            },
            onError);
    });
}

} // namespace bervasto
