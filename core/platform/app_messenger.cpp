#include "core/platform/app_messenger.h"

#include "bervasto/base/errors.h"

namespace bervasto::platform {
namespace {
channels::BinaryMessenger* installed = nullptr;
}

void setAppMessenger(channels::BinaryMessenger* messenger)
{
    installed = messenger;
}

channels::BinaryMessenger& appMessenger()
{
    if (!installed)
        throw AppException(QStringLiteral("The platform channels are not set up"));
    return *installed;
}

} // namespace bervasto::platform
