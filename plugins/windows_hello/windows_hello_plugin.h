#pragma once

#include "bervasto/channels/method_channel.h"

#include <QWindow>

namespace bervasto::plugins {

// Windows Hello: whether the device offers it, what is enrolled, and confirming the user. Where
// the platform has no Windows Hello, it is never supported and every confirmation is refused.
class WindowsHelloPlugin {
public:
    WindowsHelloPlugin(channels::BinaryMessenger& messenger, QWindow* view);
    ~WindowsHelloPlugin();

private:
    channels::MethodChannel channel_;
};

} // namespace bervasto::plugins
