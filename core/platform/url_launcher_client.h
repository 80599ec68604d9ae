#pragma once

#include "bervasto/channels/method_channel.h"

#include <QCoro/QCoroTask>
#include <QUrl>

namespace bervasto::platform {

// Opens a link in the external browser (or a file with its default application).
class UrlLauncherClient {
public:
    UrlLauncherClient();
    explicit UrlLauncherClient(channels::BinaryMessenger& messenger);

    // Whether the system opened it; false for a URL it refuses.
    QCoro::Task<bool> launch(QUrl url) const;

private:
    channels::MethodChannel channel_;
};

} // namespace bervasto::platform
