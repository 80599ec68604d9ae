#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace bervasto {

// The platform's biometric (or device credential) confirmation. Never fails towards its caller:
// every failure of the service reads as false.
class BiometricAuth {
public:
    virtual ~BiometricAuth() = default;
    virtual QCoro::Task<bool> isAvailable() = 0;
    virtual QCoro::Task<bool> authenticate(QString reason) = 0;
};

} // namespace bervasto
