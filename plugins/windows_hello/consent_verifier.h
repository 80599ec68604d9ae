#pragma once

// The system's user-consent verifier as the Windows Hello plug-in sees it. Free of Qt so that the
// Windows implementation can include the platform's headers without Qt's macros in the way.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace bervasto::plugins::windows_hello {

// Whether the verifier can confirm the user, as the system's availability check reports it.
// Unrecognised stands for a value this build does not know.
enum class Availability {
    Available,
    DeviceNotPresent,
    NotConfiguredForUser,
    DisabledByPolicy,
    DeviceBusy,
    Unrecognised
};

// How a confirmation ended, as the system's verification reports it.
enum class Verification {
    Verified,
    DeviceNotPresent,
    NotConfiguredForUser,
    DisabledByPolicy,
    DeviceBusy,
    RetriesExhausted,
    Canceled,
    Unrecognised,
};

// What one call gave: the system's value, or the HRESULT of the failure that kept it from one.
template <typename Value> struct SystemAnswer {
    std::optional<Value> value;
    std::int32_t failure = 0;

    static SystemAnswer of(Value v) { return { v, 0 }; }
    static SystemAnswer failed(std::int32_t hresult) { return { std::nullopt, hresult }; }
};

using AvailabilityDone = std::function<void(const SystemAnswer<Availability>&)>;
using VerificationDone = std::function<void(const SystemAnswer<Verification>&)>;

// Every call answers `done` exactly once: on any thread, possibly before the call returns. Calls
// come from the UI thread and never throw; the wait for the user never blocks the caller.
class ConsentVerifier {
public:
    virtual ~ConsentVerifier() = default;

    virtual void checkAvailability(AvailabilityDone done) noexcept = 0;

    // Asks the user to confirm, showing `reason`. `window` is the native window of the program's
    // view (0 when there is none); the prompt belongs to the top-level window that holds it.
    virtual void requestVerification(
        std::uintptr_t window, const std::wstring& reason, VerificationDone done) noexcept = 0;
};

// This platform's verifier: the system's own on Windows; elsewhere one that finds no device.
std::unique_ptr<ConsentVerifier> makeSystemVerifier();

} // namespace bervasto::plugins::windows_hello
