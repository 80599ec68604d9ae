#pragma once

#include "core/security/biometric_auth.h"
#include "core/security/windows_hello_service.h"

#include <memory>

namespace bervasto {

// BiometricAuth over Windows Hello. Never fails towards its caller: a failure of the service
// reads as "not available" or "not confirmed".
class LocalBiometricAuth final : public BiometricAuth {
public:
    // Over a new client of the platform's service (makeWindowsHelloService()).
    LocalBiometricAuth();
    explicit LocalBiometricAuth(std::shared_ptr<WindowsHelloService> service);

    // Supported and something enrolled.
    QCoro::Task<bool> isAvailable() override;
    // True only when the service reports success.
    QCoro::Task<bool> authenticate(QString reason) override;

private:
    std::shared_ptr<WindowsHelloService> service_;
};

} // namespace bervasto
