#include "core/security/windows_hello_service.h"

namespace bervasto {

QCoro::Task<bool> UnsupportedWindowsHello::isDeviceSupported()
{
    co_return false;
}

QCoro::Task<QStringList> UnsupportedWindowsHello::enrolledKinds()
{
    co_return QStringList();
}

QCoro::Task<WindowsHelloService::Confirmation> UnsupportedWindowsHello::confirmUser(QString)
{
    co_return Confirmation::Error;
}

} // namespace bervasto
