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

QCoro::Task<bool> LocalBiometricAuth::isAvailable()
{
    const std::shared_ptr<WindowsHelloService> service = service_;
    if (!service)
        co_return false;
    try {
        if (!co_await service->isDeviceSupported())
            co_return false;
        co_return !(co_await service->enrolledKinds()).isEmpty();
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<bool> LocalBiometricAuth::authenticate(QString reason)
{
    const std::shared_ptr<WindowsHelloService> service = service_;
    if (!service)
        co_return false;
    try {
        co_return co_await service->confirmUser(std::move(reason)) == WindowsHelloService::Confirmation::Success;
    } catch (...) {
        co_return false;
    }
}

} // namespace bervasto
