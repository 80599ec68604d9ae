#pragma once

#include "bervasto/channels/method_channel.h"

#include <QUrl>
#include <QWindow>

namespace bervasto::plugins {

// Opens web links in the external browser, mail links in the mail program and files with their
// default application.
class UrlLauncherPlugin {
public:
    UrlLauncherPlugin(channels::BinaryMessenger& messenger, QWindow* view);
    ~UrlLauncherPlugin();

    // Whether a URL may be handed to the system at all.
    static bool launchable(const QUrl& url);

private:
    channels::MethodChannel channel_;
};

} // namespace bervasto::plugins
