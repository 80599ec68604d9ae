#pragma once

#include "bervasto/channels/method_channel.h"
#include "core/security/windows_hello_service.h"

namespace bervasto::platform {

// Windows Hello over its plug-in's channel. Failures of the channel or the service are
// exceptions here; LocalBiometricAuth turns them into "not available" or "not confirmed".
class WindowsHelloClient final : public WindowsHelloService {
public:
    WindowsHelloClient();
    explicit WindowsHelloClient(channels::BinaryMessenger& messenger);

    QCoro::Task<bool> isDeviceSupported() override;
    QCoro::Task<QStringList> enrolledKinds() override;
    QCoro::Task<Confirmation> confirmUser(QString reason) override;

private:
    channels::MethodChannel channel_;
};

} // namespace bervasto::platform
