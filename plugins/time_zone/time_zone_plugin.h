#pragma once

#include "bervasto/channels/method_channel.h"

#include <QWindow>

namespace bervasto::plugins {

// The name of the local time zone.
class TimeZonePlugin {
public:
    TimeZonePlugin(channels::BinaryMessenger& messenger, QWindow* view);
    ~TimeZonePlugin();

private:
    channels::MethodChannel channel_;
};

} // namespace bervasto::plugins
