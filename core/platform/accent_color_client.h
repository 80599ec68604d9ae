#pragma once

#include "bervasto/channels/method_channel.h"

#include <QColor>
#include <QCoro/QCoroTask>

#include <optional>

namespace bervasto::platform {

// The system accent colour, when the system has one.
class AccentColorClient {
public:
    AccentColorClient();
    explicit AccentColorClient(channels::BinaryMessenger& messenger);

    QCoro::Task<std::optional<QColor>> accentColor() const;

private:
    channels::MethodChannel channel_;
};

} // namespace bervasto::platform
