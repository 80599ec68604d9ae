// The yardsticks of the start-up benchmark: a minimal Qt Quick program that only shows one window
// of the program's size, or (with the argument "controls") a minimal Qt Quick Controls program in
// the Material style, an ApplicationWindow with one button. At its first frame it prints
// "shell_frame_ns <steady clock, ns> cpu_ns <ns> ui_cpu_ns <ns>" (the CPU time of the process and of
// its UI thread) on standard output and quits.
#include <QByteArray>
#include <QGuiApplication>
#include <QMetaObject>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <pthread.h>

namespace {
clockid_t uiThreadClock = CLOCK_THREAD_CPUTIME_ID;
}

int main(int argc, char** argv)
{
    pthread_getcpuclockid(pthread_self(), &uiThreadClock);
    QGuiApplication app(argc, argv);
    const bool controls = argc > 1 && QByteArray(argv[1]) == "controls";
    if (controls)
        QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, &app, [](QObject* object, const QUrl&) {
        auto* window = qobject_cast<QQuickWindow*>(object);
        if (!window) {
            QCoreApplication::exit(1);
            return;
        }
        static std::atomic<bool> done { false };
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [] {
                const auto at = std::chrono::duration_cast<std::chrono::nanoseconds>(
                    std::chrono::steady_clock::now().time_since_epoch())
                                    .count();
                if (done.exchange(true))
                    return;
                const auto ns = [](clockid_t clock) {
                    timespec spent {};
                    clock_gettime(clock, &spent);
                    return static_cast<long long>(spent.tv_sec) * 1000000000LL + spent.tv_nsec;
                };
                std::printf("shell_frame_ns %lld cpu_ns %lld ui_cpu_ns %lld\n", static_cast<long long>(at),
                    ns(CLOCK_PROCESS_CPUTIME_ID), ns(uiThreadClock));
                std::fflush(stdout);
                QMetaObject::invokeMethod(
                    qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
            },
            Qt::DirectConnection);
    });
    engine.loadData(controls ? QByteArrayLiteral("import QtQuick\nimport QtQuick.Controls\n"
                                                 "ApplicationWindow { width: 1280; height: 720; visible: true\n"
                                                 "  Button { anchors.centerIn: parent; text: \"Bervasto\" } }")
                             : QByteArrayLiteral("import QtQuick\nWindow { width: 1280; height: 720; visible: true }"));
    return QGuiApplication::exec();
}
