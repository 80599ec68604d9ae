#pragma once

#include "bervasto/channels/binary_messenger.h"

#include <QString>

namespace bervasto::platform {

// The module's side of the channels to the plug-ins, installed once by the entry point; the
// channel clients made without a messenger use it.
void setAppMessenger(channels::BinaryMessenger* messenger);

// Throws AppException when none is installed.
channels::BinaryMessenger& appMessenger();

// A key of bervasto/plugins/protocol.h as the map key of a channel message.
inline QString messageKey(const char* name)
{
    return QString::fromLatin1(name);
}

} // namespace bervasto::platform
