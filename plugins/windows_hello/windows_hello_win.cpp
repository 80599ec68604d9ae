// Windows Hello through the system's user-consent verifier, with C++/WinRT. The confirmation goes
// through the verifier's interop interface so that its prompt belongs to the program's top-level
// window, as a desktop program's must. Nothing here waits: each operation reports through its
// completion handler, on a thread of the system's choosing, and the plug-in carries the answer
// to the UI thread.

#include "windows_hello/consent_verifier.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// Before any C++/WinRT header, so that it works with classic COM interfaces (the interop one).
#include <unknwn.h>

#include <UserConsentVerifierInterop.h>
#include <winrt/Windows.Foundation.h>
#include <winrt/Windows.Security.Credentials.UI.h>

#include <atomic>

namespace bervasto::plugins::windows_hello {

namespace {

namespace ui = winrt::Windows::Security::Credentials::UI;
using winrt::Windows::Foundation::AsyncStatus;
using winrt::Windows::Foundation::IAsyncOperation;

Availability availabilityOf(ui::UserConsentVerifierAvailability value) noexcept
{
    switch (value) {
    case ui::UserConsentVerifierAvailability::Available: return Availability::Available;
    case ui::UserConsentVerifierAvailability::DeviceNotPresent: return Availability::DeviceNotPresent;
    case ui::UserConsentVerifierAvailability::NotConfiguredForUser: return Availability::NotConfiguredForUser;
    case ui::UserConsentVerifierAvailability::DisabledByPolicy: return Availability::DisabledByPolicy;
    case ui::UserConsentVerifierAvailability::DeviceBusy: return Availability::DeviceBusy;
    }
    return Availability::Unrecognised;
}

Verification verificationOf(ui::UserConsentVerificationResult value) noexcept
{
    switch (value) {
    case ui::UserConsentVerificationResult::Verified: return Verification::Verified;
    case ui::UserConsentVerificationResult::DeviceNotPresent: return Verification::DeviceNotPresent;
    case ui::UserConsentVerificationResult::NotConfiguredForUser: return Verification::NotConfiguredForUser;
    case ui::UserConsentVerificationResult::DisabledByPolicy: return Verification::DisabledByPolicy;
    case ui::UserConsentVerificationResult::DeviceBusy: return Verification::DeviceBusy;
    case ui::UserConsentVerificationResult::RetriesExhausted: return Verification::RetriesExhausted;
    case ui::UserConsentVerificationResult::Canceled: return Verification::Canceled;
    }
    return Verification::Unrecognised;
}

// Hands `done` its answer at most once, whichever path (completion or failure) gets there first.
template <typename Value> class Once {
public:
    explicit Once(std::function<void(const SystemAnswer<Value>&)> done)
        : done_(std::move(done))
    {
    }

    void operator()(const SystemAnswer<Value>& answer) noexcept
    {
        if (answered_.exchange(true))
            return;
        try {
            done_(answer);
        } catch (...) {
            // The answer could not be carried on; the plug-in answers the call when it goes away.
        }
    }

    void failed(std::int32_t hresult) noexcept
    {
        // A failure without a code still has to read as one.
        (*this)(SystemAnswer<Value>::failed(hresult < 0 ? hresult : std::int32_t(E_FAIL)));
    }

private:
    std::function<void(const SystemAnswer<Value>&)> done_;
    std::atomic<bool> answered_ { false };
};

// For a failure before the answer's carrier existed.
template <typename Value>
void failDirectly(const std::function<void(const SystemAnswer<Value>&)>& done, std::int32_t hresult) noexcept
{
    try {
        if (done)
            done(SystemAnswer<Value>::failed(hresult));
    } catch (...) {
    }
}

template <typename Value, typename Result>
void whenFinished(
    const IAsyncOperation<Result>& operation, std::shared_ptr<Once<Value>> once, Value (*convert)(Result) noexcept)
{
    operation.Completed([once, convert](const IAsyncOperation<Result>& finished, AsyncStatus status) noexcept {
        try {
            if (status == AsyncStatus::Completed)
                (*once)(SystemAnswer<Value>::of(convert(finished.GetResults())));
            else if (status == AsyncStatus::Canceled)
                once->failed(std::int32_t(HRESULT_FROM_WIN32(ERROR_CANCELLED)));
            else
                once->failed(static_cast<std::int32_t>(finished.ErrorCode()));
        } catch (...) {
            once->failed(static_cast<std::int32_t>(winrt::to_hresult()));
        }
    });
}

class SystemVerifier final : public ConsentVerifier {
public:
    void checkAvailability(AvailabilityDone done) noexcept override
    {
        std::shared_ptr<Once<Availability>> once;
        try {
            once = std::make_shared<Once<Availability>>(std::move(done));
            whenFinished(ui::UserConsentVerifier::CheckAvailabilityAsync(), once, &availabilityOf);
        } catch (...) {
            const auto hresult = static_cast<std::int32_t>(winrt::to_hresult());
            if (once)
                once->failed(hresult);
            else
                failDirectly(done, hresult);
        }
    }

    void requestVerification(std::uintptr_t window, const std::wstring& reason, VerificationDone done) noexcept override
    {
        std::shared_ptr<Once<Verification>> once;
        try {
            once = std::make_shared<Once<Verification>>(std::move(done));
            // The view is a child of the host's window; the prompt belongs to the top-level one.
            const auto view = reinterpret_cast<HWND>(window);
            const HWND owner = view ? ::GetAncestor(view, GA_ROOT) : nullptr;
            if (!owner) {
                once->failed(std::int32_t(HRESULT_FROM_WIN32(ERROR_INVALID_WINDOW_HANDLE)));
                return;
            }
            const auto interop
                = winrt::get_activation_factory<ui::UserConsentVerifier, ::IUserConsentVerifierInterop>();
            const winrt::hstring message { std::wstring_view(reason) };
            IAsyncOperation<ui::UserConsentVerificationResult> operation { nullptr };
            winrt::check_hresult(
                interop->RequestVerificationForWindowAsync(owner, static_cast<HSTRING>(winrt::get_abi(message)),
                    winrt::guid_of<decltype(operation)>(), winrt::put_abi(operation)));
            whenFinished(operation, once, &verificationOf);
        } catch (...) {
            const auto hresult = static_cast<std::int32_t>(winrt::to_hresult());
            if (once)
                once->failed(hresult);
            else
                failDirectly(done, hresult);
        }
    }
};

} // namespace

std::unique_ptr<ConsentVerifier> makeSystemVerifier()
{
    return std::make_unique<SystemVerifier>();
}

} // namespace bervasto::plugins::windows_hello
