#pragma once

#include <QString>

namespace bervasto {

// A random version 4 UUID, "xxxxxxxx-xxxx-4xxx-[89ab]xxx-xxxxxxxxxxxx" in lower case, from the
// system's cryptographic random source.
QString newUuid();

} // namespace bervasto
