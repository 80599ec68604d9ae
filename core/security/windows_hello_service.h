#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>

namespace bervasto {

// Windows Hello as the app lock uses it. Any call may fail (the channel to the plug-in, the
// device); LocalBiometricAuth reads every failure as "not available" or "not confirmed".
class WindowsHelloService {
public:
    // How a confirmation ended. Error covers every refusal of the service itself: no suitable
    // device, nothing enrolled, device busy, disabled by policy, any other.
    enum class Confirmation { Success, Failed, Cancelled, Error };

    virtual ~WindowsHelloService() = default;
    virtual QCoro::Task<bool> isDeviceSupported() = 0;
    // The kinds of credential enrolled (on Windows never empty when the device is supported).
    virtual QCoro::Task<QStringList> enrolledKinds() = 0;
    // Asks the user to confirm; the service shows `reason` alone. Any credential it accepts counts.
    virtual QCoro::Task<Confirmation> confirmUser(QString reason) = 0;
};

// The service where the platform has no Windows Hello: never supported, nothing enrolled, every
// confirmation an error.
class UnsupportedWindowsHello final : public WindowsHelloService {
public:
    QCoro::Task<bool> isDeviceSupported() override;
    QCoro::Task<QStringList> enrolledKinds() override;
    QCoro::Task<Confirmation> confirmUser(QString reason) override;
};

// The platform's service for a new LocalBiometricAuth.
std::shared_ptr<WindowsHelloService> makeWindowsHelloService();

} // namespace bervasto
