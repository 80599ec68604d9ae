/*
 * Handles the launch call. The url text is parsed strictly, checked by launchable and only then
 * given to QDesktopServices. The reply is a bool, false alike for a rejected URL and for a failed
 * open.
 */
#include "url_launcher/url_launcher_plugin.h"

#include "bervasto/protocol/channels.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace bervasto::plugins {

namespace proto = protocol::url_launcher;

bool UrlLauncherPlugin::launchable(const QUrl& url)
{
    if (!url.isValid() || url.isRelative())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
        return !url.host().isEmpty();
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    if (scheme == QLatin1String("file")) {
        // Only an existing regular file; never a folder, a device or a missing path.
        const QFileInfo file(url.toLocalFile());
        // isFile follows links, so isSymLink is what turns a link away, even one that leads to a
        // regular file.
        return url.isLocalFile() && file.isFile() && !file.isSymLink();
    }
    return false;
}

UrlLauncherPlugin::UrlLauncherPlugin(channels::BinaryMessenger& messenger, QWindow*)
    : channel_(messenger, QString::fromLatin1(proto::channel))
{
    channel_.setMethodCallHandler([](const channels::MethodCall& call, const channels::MethodReply& reply) {
        if (call.method != QLatin1String(proto::launch)) {
            reply.notImplemented();
            return;
        }
        const QVariant text = call.arguments.toMap().value(QString::fromLatin1(proto::url));
        if (text.typeId() != QMetaType::QString) {
            reply.error(QString::fromLatin1(protocol::badArguments), QStringLiteral("launch needs a url text"));
            return;
        }
        // StrictMode makes malformed input an invalid URL, which launchable then turns away.
        const QUrl url(text.toString(), QUrl::StrictMode);
        // && short-circuits, so openUrl is never called for a rejected URL.
        reply.success(launchable(url) && QDesktopServices::openUrl(url));
    });
}

UrlLauncherPlugin::~UrlLauncherPlugin()
{
    channel_.setMethodCallHandler({});
}

} // namespace bervasto::plugins
