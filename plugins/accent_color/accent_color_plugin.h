#pragma once

#include "bervasto/channels/method_channel.h"

#include <QWindow>

namespace bervasto::plugins {

// The system accent colour. This platform has none, so the theme uses its seed colour.
class AccentColorPlugin {
public:
    AccentColorPlugin(channels::BinaryMessenger& messenger, QWindow* view);
    ~AccentColorPlugin();

private:
    channels::MethodChannel channel_;
};

} // namespace bervasto::plugins
