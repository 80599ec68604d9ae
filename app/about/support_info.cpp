#include "app/about/support_info.h"

#ifndef BERVASTO_SUPPORT_EMAIL
#error "BERVASTO_SUPPORT_EMAIL must be defined by the build"
#endif

namespace bervasto {

QString SupportInfo::supportEmail()
{
    return QStringLiteral(BERVASTO_SUPPORT_EMAIL);
}

} // namespace bervasto

#include "moc_support_info.cpp"
