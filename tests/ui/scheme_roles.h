#pragma once

#include "core/ui/theme/theme.h"

#include <map>
#include <string>

namespace bervasto::test {

// Every role of a scheme by name, the optional high surface container only when it is there.
inline std::map<std::string, quint32> rolesOf(const ColorScheme& s)
{
    std::map<std::string, quint32> roles;
#define BERVASTO_ROLE_ENTRY(role) roles[#role] = s.role;
    BERVASTO_COLOR_ROLES(BERVASTO_ROLE_ENTRY)
#undef BERVASTO_ROLE_ENTRY
    if (s.surfaceContainerHigh)
        roles["surfaceContainerHigh"] = *s.surfaceContainerHigh;
    return roles;
}

} // namespace bervasto::test
