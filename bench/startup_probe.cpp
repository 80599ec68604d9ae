// The program as the Linux host starts it (same engine, plug-ins in the same order, same window),
// plus a watch for the first frame that shows the shell: the frame whose scene, when it was
// synchronised, held the main shell's navigation rail or bar, visible. At that frame it prints
//   shell_frame_ns <ns> first_frame_ns <ns> root_ready_ns <ns> cpu_ns <ns> ui_cpu_ns <ns> shell_sync_ns <ns>
// (steady clock: the shell's frame, the window's first frame of all, the moment the root QML was
// made; then the CPU time of the whole process and of its UI thread up to the shell's frame; then
// when that frame's scene was synchronised) on standard output and quits.
//   startup_probe BUNDLE_DIR
#include "host/linux/engine_host.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMap>
#include <QMetaObject>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <pthread.h>
#include <string>

namespace {

long long nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The CPU time of all the process's threads so far: on a loaded machine it varies far less than
// the time on the clock.
long long cpuNs(clockid_t clock)
{
    timespec spent {};
    clock_gettime(clock, &spent);
    return static_cast<long long>(spent.tv_sec) * 1000000000LL + spent.tv_nsec;
}

// The UI thread's CPU clock, taken in main.
clockid_t uiThreadClock = CLOCK_THREAD_CPUTIME_ID;

bool showsShell(const QQuickItem* item)
{
    if (!item || !item->isVisible())
        return false;
    const QString name = item->objectName();
    if (name == QLatin1String("navigationRail") || name == QLatin1String("navigationBar"))
        return true;
    const QList<QQuickItem*> children = item->childItems();
    for (const QQuickItem* child : children)
        if (showsShell(child))
            return true;
    return false;
}

// With BERVASTO_PROBE_ITEMS set: the items of the shell's frame on standard error, by type, made
// and shown (an item shows when it and its ancestors are visible).
void countItems(const QQuickItem* item, bool shown, QMap<QByteArray, QPair<int, int>>& counts)
{
    shown = shown && item->isVisible();
    auto& count = counts[item->metaObject()->className()];
    ++count.first;
    if (shown)
        ++count.second;
    const QList<QQuickItem*> children = item->childItems();
    for (const QQuickItem* child : children)
        countItems(child, shown, counts);
}

void printItems(const QQuickItem* root)
{
    QMap<QByteArray, QPair<int, int>> counts;
    countItems(root, true, counts);
    int made = 0;
    int shown = 0;
    for (auto i = counts.cbegin(); i != counts.cend(); ++i) {
        std::fprintf(stderr, "items %5d %5d %s\n", i->first, i->second, i.key().constData());
        made += i->first;
        shown += i->second;
    }
    std::fprintf(stderr, "items %5d %5d all\n", made, shown);
}

// The engine's view: the process's one Qt Quick window (looked up without asking for its native
// window, which would make it earlier than the host does).
QQuickWindow* viewWindow()
{
    const QList<QWindow*> windows = QGuiApplication::topLevelWindows();
    for (QWindow* window : windows)
        if (auto* quick = qobject_cast<QQuickWindow*>(window))
            return quick;
    return nullptr;
}

// Both signals come from the thread that renders (the UI thread is blocked while the scene is
// synchronised, so reading the item tree then is safe); a frame's sync comes before its swap.
void watchForShell(QQuickWindow* window)
{
    static std::atomic<bool> syncedShell { false };
    static std::atomic<bool> done { false };
    static std::atomic<long long> firstFrame { 0 };
    static std::atomic<long long> rootReady { 0 };
    static std::atomic<long long> shellSync { 0 };
    if (auto* view = qobject_cast<QQuickView*>(window)) {
        // The last source that became ready before the shell's frame: the root (a start-up cover
        // may come first).
        QObject::connect(view, &QQuickView::statusChanged, view, [](QQuickView::Status status) {
            if (status == QQuickView::Ready && !syncedShell)
                rootReady = nowNs();
        });
    }
    QObject::connect(
        window, &QQuickWindow::beforeSynchronizing, window,
        [window] {
            if (!syncedShell && showsShell(window->contentItem())) {
                shellSync = nowNs();
                syncedShell = true;
                if (qEnvironmentVariableIsSet("BERVASTO_PROBE_ITEMS"))
                    printItems(window->contentItem());
            }
        },
        Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [] {
            const long long at = nowNs();
            long long none = 0;
            firstFrame.compare_exchange_strong(none, at);
            if (!syncedShell || done.exchange(true))
                return;
            std::printf("shell_frame_ns %lld first_frame_ns %lld root_ready_ns %lld cpu_ns %lld ui_cpu_ns %lld "
                        "shell_sync_ns %lld\n",
                at, firstFrame.load(), rootReady.load(), cpuNs(CLOCK_PROCESS_CPUTIME_ID), cpuNs(uiThreadClock),
                shellSync.load());
            std::fflush(stdout);
            QMetaObject::invokeMethod(
                qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: startup_probe BUNDLE_DIR\n");
        return 2;
    }
    pthread_getcpuclockid(pthread_self(), &uiThreadClock);
    const std::string bundle = argv[1];
    const std::string assets = bundle + "/data/app_assets";
    const std::string icu = bundle + "/data/icudtl.dat";
    const std::string module = bundle + "/data/app.so";
    BvEngineProperties project {};
    project.assets_path = assets.c_str();
    project.icu_data_path = icu.c_str();
    project.module_path = module.c_str();
    project.entrypoint = nullptr;
    project.entrypoint_argc = 0;
    project.entrypoint_argv = nullptr;

    return bervasto::host::runEngineHost(project, [](BvViewRef) {
        QQuickWindow* window = viewWindow();
        if (!window) {
            std::fprintf(stderr, "startup_probe: no view\n");
            return false;
        }
        watchForShell(window);
        QTimer::singleShot(60000, qApp, [] {
            std::fprintf(stderr, "startup_probe: no frame of the shell within 60 s\n");
            QCoreApplication::exit(3);
        });
        return true;
    });
}
