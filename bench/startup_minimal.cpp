// The yardstick of the start-up benchmark: a minimal Qt Quick program that only shows one window
// of the program's size. At its first frame it prints "shell_frame_ns <steady clock, ns>" on
// standard output and quits.
#include <QByteArray>
#include <QGuiApplication>
#include <QMetaObject>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <atomic>
#include <chrono>
#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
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
                std::printf("shell_frame_ns %lld\n", static_cast<long long>(at));
                std::fflush(stdout);
                QMetaObject::invokeMethod(
                    qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
            },
            Qt::DirectConnection);
    });
    engine.loadData(QByteArrayLiteral("import QtQuick\nWindow { width: 1280; height: 720; visible: true }"));
    return QGuiApplication::exec();
}
