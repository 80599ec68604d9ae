#include "core/security/windows_hello_service.h"

namespace bervasto {

// TODO: return the client of the Windows Hello channel once it is part of the build; the plug-in
// answers "not supported" where the platform has no Windows Hello.
std::shared_ptr<WindowsHelloService> makeWindowsHelloService()
{
    return std::make_shared<UnsupportedWindowsHello>();
}

} // namespace bervasto
