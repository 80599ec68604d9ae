#pragma once

#include "bervasto/channels/binary_messenger.h"

namespace bervasto::platform {

// The module's side of the channels to the plug-ins, installed once by the entry point; the
// channel clients made without a messenger use it.
void setAppMessenger(channels::BinaryMessenger* messenger);

// Throws AppException when none is installed.
channels::BinaryMessenger& appMessenger();

} // namespace bervasto::platform
