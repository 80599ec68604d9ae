#include "core/providers/core_providers.h"

#ifndef BERVASTO_PRODUCT_VERSION
#error "BERVASTO_PRODUCT_VERSION comes from the build (core/providers/CMakeLists.txt)"
#endif

namespace bervasto {

QString productVersion()
{
    return QStringLiteral(BERVASTO_PRODUCT_VERSION);
}

} // namespace bervasto
