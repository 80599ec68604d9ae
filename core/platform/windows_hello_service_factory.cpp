#include "core/platform/windows_hello_client.h"
#include "core/security/windows_hello_service.h"

namespace bervasto {

// The plug-in answers "not supported" where the platform has no Windows Hello.
std::shared_ptr<WindowsHelloService> makeWindowsHelloService()
{
    return std::make_shared<platform::WindowsHelloClient>();
}

} // namespace bervasto
