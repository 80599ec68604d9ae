// Where the platform has no Windows Hello: there is never a device to confirm the user with.

#include "windows_hello/consent_verifier.h"

namespace bervasto::plugins::windows_hello {

namespace {

class NoVerifier final : public ConsentVerifier {
public:
    void checkAvailability(AvailabilityDone done) noexcept override
    {
        done(SystemAnswer<Availability>::of(Availability::DeviceNotPresent));
    }

    void requestVerification(std::uintptr_t, const std::wstring&, VerificationDone done) noexcept override
    {
        done(SystemAnswer<Verification>::of(Verification::DeviceNotPresent));
    }
};

} // namespace

std::unique_ptr<ConsentVerifier> makeSystemVerifier()
{
    return std::make_unique<NoVerifier>();
}

} // namespace bervasto::plugins::windows_hello
