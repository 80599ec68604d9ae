#include "core/security/local_biometric_auth.h"

namespace bervasto {

namespace {

std::shared_ptr<WindowsHelloService> platformServiceOrNone() noexcept
{
    try {
        return makeWindowsHelloService();
    } catch (...) {
        return nullptr; // reads as "not available"
    }
}

} // namespace

LocalBiometricAuth::LocalBiometricAuth()
    : service_(platformServiceOrNone())
{
}

LocalBiometricAuth::LocalBiometricAuth(std::shared_ptr<WindowsHelloService> service)
    : service_(std::move(service))
{
}

// Every co_await stands alone, its result bound to a local (g++ 12: docs/coroutines.md).
QCoro::Task<bool> LocalBiometricAuth::isAvailable()
{
    const std::shared_ptr<WindowsHelloService> service = service_;
    if (!service)
        co_return false;
    bool supported = false;
    QStringList kinds;
    try {
        supported = co_await service->isDeviceSupported();
        if (supported)
            kinds = co_await service->enrolledKinds();
    } catch (...) {
        co_return false;
    }
    co_return supported && !kinds.isEmpty();
}

QCoro::Task<bool> LocalBiometricAuth::authenticate(QString reason)
{
    const std::shared_ptr<WindowsHelloService> service = service_;
    if (!service)
        co_return false;
    WindowsHelloService::Confirmation confirmation = WindowsHelloService::Confirmation::Error;
    try {
        confirmation = co_await service->confirmUser(std::move(reason));
    } catch (...) {
        co_return false;
    }
    co_return confirmation == WindowsHelloService::Confirmation::Success;
}

} // namespace bervasto
