#pragma once

#include <QString>

#include <concepts>
#include <exception>
#include <optional>
#include <utility>

namespace bervasto::di {

// The state of an asynchronous provider. A reload keeps the last value (and error) visible and
// only sets `loading`; a failure keeps the last value too. So "no value" means: still loading for
// the first time, or failed before any value arrived.
template <typename T> struct AsyncValue {
    std::optional<T> value;
    std::exception_ptr error;
    bool loading = true;

    bool hasValue() const { return value.has_value(); }
    bool hasError() const { return static_cast<bool>(error); }
    // The value, or `fallback` when there is none.
    T valueOr(T fallback) const { return value ? *value : std::move(fallback); }

    static AsyncValue data(T v) { return AsyncValue { std::optional<T>(std::move(v)), nullptr, false }; }

    friend bool operator==(const AsyncValue& a, const AsyncValue& b)
    {
        if (a.loading != b.loading || a.error != b.error || a.value.has_value() != b.value.has_value())
            return false;
        if (!a.value)
            return true;
        if constexpr (std::equality_comparable<T>)
            return *a.value == *b.value;
        else
            return false;
    }
};

// The user-safe text of a failure: an AppException's message, a standard exception's what(), or
// a fixed text for anything else. Empty for no failure.
QString errorText(const std::exception_ptr& error);

} // namespace bervasto::di
