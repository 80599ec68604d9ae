// An application module for the engine and host tests. Its first argument names a scenario; it
// reports what it sees as "name=value" lines on standard output.

#include "bervasto/channels/event_channel.h"
#include "bervasto/channels/method_channel.h"
#include "bervasto/module.h"

#include <QCoro/QCoroTask>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQuickItem>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <string_view>

#include <dlfcn.h>
#include <link.h>

using namespace bervasto;

namespace {

// Each line is flushed as soon as it is written, so a host reading standard output sees it even if
// the process exits or is killed right afterwards. The name goes through the local 8-bit encoding
// and the value through UTF-8.
void report(const QString& name, const QString& value)
{
    std::printf("%s=%s\n", qPrintable(name), value.toUtf8().constData());
    std::fflush(stdout);
}

// Wraps the value in a one-element list before converting, so scalars still make a valid JSON
// document. For example, 42 becomes "[42]" and a map {n: 42} becomes "[{"n":42}]".
QString json(const QVariant& value)
{
    return QString::fromUtf8(QJsonDocument::fromVariant(QVariantList { value }).toJson(QJsonDocument::Compact));
}

// Mesa's GL libraries are unloaded as the process ends; the leak checker would then find the memory
// their globals still hold with no library left to name, and report it as leaked. Marked never to be
// unloaded, they stay mapped, and what they hold stays reachable.
void keepGraphicsDriversLoaded()
{
    // Visits every object loaded in the process. RTLD_NOLOAD makes dlopen only look up an object
    // that is already mapped, never load one. RTLD_NODELETE keeps it mapped after its last close.
    // The handle dlopen returns is not kept. The callback returns 0, so the walk goes on through
    // all objects.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const std::string_view name = info->dlpi_name;
            // Only paths containing "/dri/" or "/libGLX_mesa." are matched. The main program's
            // entry has an empty name and matches neither.
            if (name.find("/dri/") != std::string_view::npos || name.find("/libGLX_mesa.") != std::string_view::npos)
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

// The root item; an image from the asset folder when asked.
bool loadRoot(engine::ModuleContext& context, const QString& extra)
{
    // The QML source is built as text: a teal Rectangle with the extra text pasted inside as its
    // child. The asset scenario passes an Image named "picture"; every other scenario passes an
    // empty string.
    QQuickView* view = context.view();
    // The component is parented to the view, so it is destroyed with the view.
    auto* component = new QQmlComponent(view->engine(), view);
    component->setData(("import QtQuick\nRectangle { color: \"teal\"\n" + extra + "\n}").toUtf8(),
        QUrl(QStringLiteral("qrc:/bervasto-test/Root.qml")));
    // A component that is not ready after setData has an error in its source, such as a bad import
    // or bad syntax. Its error text goes out as qml_error, and the entry then returns 1.
    if (!component->isReady()) {
        report(QStringLiteral("qml_error"), component->errorString());
        return false;
    }
    // The view is handed the component and an already-created root object, instead of loading the
    // content again from the URL.
    view->setContent(component->url(), component, component->create());
    return true;
}

// Calls go one after another. Each is awaited before its line is reported, so the five lines
// always come out in the same order, and exit(0) is requested only after the last one.
QCoro::Task<void> callPlatform(const engine::ModuleContext& context)
{
    channels::BinaryMessenger& messenger = context.messenger();
    // Turns each outcome into one line of text: the JSON of a result, "error:" followed by the
    // code of a PlatformException, or "missing" when the channel has no handler.
    const auto call = [&](const char* channel, const char* method, QVariant args = {}) -> QCoro::Task<QString> {
        try {
            const QVariant result = co_await channels::MethodChannel(messenger, QString::fromLatin1(channel))
                                        .call(QString::fromLatin1(method), args);
            co_return json(result);
        } catch (const channels::PlatformException& e) {
            co_return QStringLiteral("error:") + e.code();
        } catch (const channels::MissingPluginException&) {
            co_return QStringLiteral("missing");
        }
    };
    report(QStringLiteral("registrars"), co_await call("bervasto/engine", "pluginRegistrars"));
    report(QStringLiteral("time_zone"), co_await call("bervasto/time_zone", "getLocalTimeZone"));
    report(QStringLiteral("accent_color"), co_await call("bervasto/accent_color", "getAccentColor"));
    // The launcher is sent a map with a single "url" entry. Whatever it answers, value or error
    // code, is reported under launch_refused.
    QVariantMap badUrl;
    badUrl.insert(QStringLiteral("url"), QStringLiteral("javascript:alert(1)"));
    report(QStringLiteral("launch_refused"), co_await call("bervasto/url_launcher", "launch", badUrl));
    // A channel name that nothing in this module registers, so the output shows how a call on such
    // a channel ends.
    report(QStringLiteral("unknown_channel"), co_await call("bervasto/nothing", "x"));
    context.exit(0);
}

// Talks with the test plug-in of the in-process engine test, both ways and as a stream.
QCoro::Task<void> roundTrip(const engine::ModuleContext& context)
{
    // The echo call is sent {n: 42}, and its reply is reported as JSON.
    channels::BinaryMessenger& messenger = context.messenger();
    QVariantMap args;
    args.insert(QStringLiteral("n"), 42);
    const QVariant echoed
        = co_await channels::MethodChannel(messenger, QStringLiteral("test/echo")).call(QStringLiteral("echo"), args);
    report(QStringLiteral("echo"), json(echoed));
    // The list and the subscription live in shared pointers held by the listener. This coroutine
    // ends right after listen returns, and its locals go with it. The listener keeps its own
    // subscription so it can cancel it from inside.
    auto events = std::make_shared<QVariantList>();
    auto subscription = std::make_shared<Subscription>();
    *subscription = channels::EventChannel(messenger, QStringLiteral("test/events"))
                        .receiveStream(QStringLiteral("go"))
                        .listen([events, subscription, &context](const QVariant& event) {
                            events->append(event);
                            // On the third event exactly, all three are reported as one JSON array
                            // and the stream is cancelled. A call on test/done then follows,
                            // without waiting for its reply.
                            if (events->size() == 3) {
                                report(QStringLiteral("events"), json(*events));
                                subscription->cancel();
                                channels::MethodChannel(context.messenger(), QStringLiteral("test/done"))
                                    .call(QStringLiteral("done"));
                            }
                        });
}

} // namespace

// Every scenario first prints the arguments and two asset paths, one of them with a leading "../".
// "fail" returns 7, and "throw" leaves the entry by an exception. If the root fails to load, the
// entry returns 1. Otherwise the entry returns 0 and the chosen scenario goes on in the event
// loop. A scenario name matched by no branch just shows the root.
BERVASTO_MODULE_ENTRY
{
    const QStringList args = context.arguments();
    const QString scenario = args.value(0);
    report(QStringLiteral("entry"), json(args));
    report(QStringLiteral("asset_key"), context.assetPath(QStringLiteral("assets/x.txt")));
    report(QStringLiteral("asset_escape"), context.assetPath(QStringLiteral("../x.txt")));

    if (scenario == QLatin1String("fail"))
        return 7;
    if (scenario == QLatin1String("throw"))
        throw std::runtime_error("no start");
    if (!loadRoot(context,
            scenario == QLatin1String("asset")
                ? QStringLiteral("Image { objectName: \"picture\"; source: \"asset:/assets/pixel.png\" }")
                : QString()))
        return 1;

    QQuickView* view = context.view();
    if (scenario == QLatin1String("exit1")) {
        // The exit code 1 is requested through the context after the root has loaded, while the
        // entry itself still returns 0 below.
        context.exit(1);
    } else if (scenario == QLatin1String("close")) {
        // Closes the window as a user would once it shows, after reporting how it came up.
        // Direct: the opacity as it is when the first frame is swapped (on the render thread).
        QObject::connect(
            view, &QQuickWindow::frameSwapped, context.scope(),
            [view]() {
                const double opacity = view->opacity();
                // The rest is queued to the view's own thread, since the timer and the view must
                // be used from the thread they live in.
                QMetaObject::invokeMethod(
                    view,
                    [view, opacity]() {
                        report(QStringLiteral("frame_opacity"), QString::number(opacity));
                        // By now the first frame has been drawn, so the driver libraries this
                        // looks for have been loaded.
                        keepGraphicsDriversLoaded();
                        // Reports 200 ms after the first frame: visibility, opacity, title and
                        // geometry as "x,y wxh". The timer is parented to the view, so it cannot
                        // fire after the view is gone.
                        QTimer::singleShot(200, view, [view]() {
                            report(QStringLiteral("visible"),
                                view->isVisible() ? QStringLiteral("true") : QStringLiteral("false"));
                            report(QStringLiteral("revealed_opacity"), QString::number(view->opacity()));
                            report(QStringLiteral("title"), view->title());
                            report(QStringLiteral("geometry"),
                                QStringLiteral("%1,%2 %3x%4")
                                    .arg(view->x())
                                    .arg(view->y())
                                    .arg(view->width())
                                    .arg(view->height()));
                            view->close();
                        });
                    },
                    Qt::QueuedConnection);
            },
            Qt::ConnectionType(Qt::SingleShotConnection | Qt::DirectConnection));
    } else if (scenario == QLatin1String("place")) {
        // Once the window is framed and has stopped moving: where it is, with its frame, and the
        // screen's available area, all in logical pixels; then it closes.
        auto* poll = new QTimer(view);
        // still counts consecutive polls that found the window settled, and frame keeps the frame
        // geometry seen at the last poll.
        struct Seen {
            int still = 0;
            QRect frame;
        };
        auto seen = std::make_shared<Seen>();
        QObject::connect(poll, &QTimer::timeout, view, [view, poll, seen]() {
            const QRect frame = view->frameGeometry();
            // Settled means the same frame as at the previous poll, frame margins that are not
            // null, and full opacity. Any poll that fails one of these resets the count to 0.
            const bool settled = frame == seen->frame && !view->frameMargins().isNull() && view->opacity() == 1.0;
            seen->still = settled ? seen->still + 1 : 0;
            seen->frame = frame;
            // The first poll compares against an empty QRect, so it never counts. With 50 ms
            // polls, the fifth settled poll comes at the sixth poll, 300 ms at the earliest.
            if (seen->still < 5)
                return;
            // The timer is stopped before reporting, so the three lines are written only once.
            poll->stop();
            const auto text = [](const QRect& r) {
                return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
            };
            report(QStringLiteral("frame"), text(frame));
            report(QStringLiteral("geometry"), text(view->geometry()));
            // The screen's available geometry leaves out the areas the desktop reserves.
            report(QStringLiteral("available"), text(view->screen()->availableGeometry()));
            view->close();
        });
        poll->start(50);
    } else if (scenario == QLatin1String("platform")) {
        // The task is not awaited. It starts at once and carries on from the event loop after the
        // entry has returned.
        callPlatform(context);
    } else if (scenario == QLatin1String("roundtrip")) {
        // Answers the plug-in's calls to the module.
        channels::MethodChannel(context.messenger(), QStringLiteral("test/module"))
            .setMethodCallHandler([](const channels::MethodCall& call, const channels::MethodReply& reply) {
                // Replies with the method name and the arguments exactly as received, under "got"
                // and "args".
                reply.success(
                    QVariantMap { { QStringLiteral("got"), call.method }, { QStringLiteral("args"), call.arguments } });
            });
        // The handler is installed before the exchange starts, so the plug-in can call the module
        // at any point of it.
        roundTrip(context);
    } else if (scenario == QLatin1String("asset")) {
        // A zero-delay timer reads the image once the event loop has run. -1 is reported when no
        // item named "picture" exists; otherwise the Image's status property is reported as an
        // integer.
        QTimer::singleShot(0, view, [view]() {
            auto* picture = view->rootObject()->findChild<QQuickItem*>(QStringLiteral("picture"));
            report(QStringLiteral("image_status"), QString::number(picture ? picture->property("status").toInt() : -1));
        });
    }
    return 0;
}
