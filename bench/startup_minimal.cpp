// The yardsticks of the start-up benchmark: a minimal Qt Quick program that only shows one window
// of the program's size, or (with the argument "controls") a minimal Qt Quick Controls program in
// the Material style, an ApplicationWindow with one button, or (with "texts FONT_DIR") that
// program showing, as static items, the texts and icons the shell's first frame shows, in the
// program's fonts at the same sizes and weights: what drawing that frame costs at the least.
// At its first frame it prints
// "shell_frame_ns <steady clock, ns> cpu_ns <ns> ui_cpu_ns <ns>" (the CPU time of the process and of
// its UI thread) on standard output and quits.
#include <QByteArray>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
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

// The shell's first frame over an office with no agenda, as plain items: the rail, the app bar,
// the backup banner, the greeting and date, the search launcher, the two empty agenda sections and
// the quick actions, each text in its font (family, pixel size, weight).
QByteArray shellTexts()
{
    return QByteArrayLiteral(
        "import QtQuick\nimport QtQuick.Controls\n"
        "ApplicationWindow { width: 1280; height: 720; visible: true\n"
        "  LayoutMirroring.enabled: true; LayoutMirroring.childrenInherit: true\n"
        "  component T: Text { property int size: 14; property int weight: 400\n"
        "    font.family: 'Cairo'; font.pixelSize: size; font.weight: weight; textFormat: Text.PlainText }\n"
        "  component I: Text { property bool filled: false; width: 24; height: 24\n"
        "    font.family: filled ? 'Material Symbols Outlined Filled' : 'Material Symbols Outlined'\n"
        "    font.pixelSize: 24; textFormat: Text.PlainText }\n"
        "  Row { anchors.fill: parent\n"
        "    Column { width: 80; spacing: 12; topPadding: 12\n"
        "      Repeater { model: [['home', 'الرئيسية'], ['gavel', 'الدعاوى'], ['checklist', 'المهام'], ['menu', "
        "'القائمة']]\n"
        "        Column { required property var modelData\n"
        "          Rectangle { width: 56; height: 32; radius: 16; color: '#dde3f0'\n"
        "            I { anchors.centerIn: parent; text: modelData[0]; filled: modelData[0] === 'home' } }\n"
        "          T { text: modelData[1]; size: 12; weight: 500 } } } }\n"
        "    Rectangle { width: 1; height: parent.height; color: '#c4c6cf' }\n"
        "    Column { width: 1199; spacing: 16; padding: 16\n"
        "      Row { spacing: 16; I { text: 'notifications' } T { text: 'Bervasto'; size: 22 } }\n"
        "      Rectangle { width: 840; height: 56; radius: 16; color: '#fbd7fc'\n"
        "        Row { anchors.centerIn: parent; spacing: 12; I { text: 'backup' }\n"
        "          T { text: 'ننصح بأخذ نسخة احتياطية لبياناتك' } T { text: 'نسخ احتياطي'; weight: 500 } I { text: "
        "'close' } } }\n"
        "      T { text: 'مساء الخير'; size: 24 }\n"
        "      T { text: 'الخميس، ١٧ ديسمبر ٢٠٢٦' }\n"
        "      Rectangle { width: 840; height: 54; radius: 16; color: '#e6e8ee'\n"
        "        Row { anchors.centerIn: parent; spacing: 12; I { text: 'search' } T { text: 'ابحث في القضايا "
        "والموكلين'; size: 16 } } }\n"
        "      T { text: 'اليوم'; size: 16; weight: 500 } T { text: 'لا مواعيد اليوم' }\n"
        "      T { text: 'القادم (٧ أيام)'; size: 16; weight: 500 } T { text: 'لا مواعيد قادمة' }\n"
        "      T { text: 'إجراءات سريعة'; size: 16; weight: 500 }\n"
        "      Grid { columns: 2; spacing: 12\n"
        "        Repeater { model: [['gavel', 'دعوى جديدة'], ['person_add', 'موكل جديد'], ['event', 'جلسة جديدة'], "
        "['checklist', 'مهمة جديدة']]\n"
        "          Rectangle { required property var modelData; width: 414; height: 96; radius: 16; color: '#eef0f7'\n"
        "            Column { anchors.centerIn: parent; spacing: 8; I { text: modelData[0] }\n"
        "              T { text: modelData[1]; weight: 500 } } } } } } } }");
}
} // namespace

int main(int argc, char** argv)
{
    pthread_getcpuclockid(pthread_self(), &uiThreadClock);
    QGuiApplication app(argc, argv);
    const bool texts = argc > 2 && QByteArray(argv[1]) == "texts";
    const bool controls = texts || (argc > 1 && QByteArray(argv[1]) == "controls");
    if (controls)
        QQuickStyle::setStyle(QStringLiteral("Material"));
    if (texts) {
        const QDir fonts(QString::fromLocal8Bit(argv[2]));
        for (const char* name : { "Cairo.ttf", "MaterialSymbolsOutlined.ttf", "MaterialSymbolsOutlinedFilled.ttf" })
            if (QFontDatabase::addApplicationFont(fonts.filePath(QString::fromLatin1(name))) < 0)
                return 1;
        QGuiApplication::setFont(QFont(QStringLiteral("Cairo")));
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    }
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
    engine.loadData(texts ? shellTexts()
            : controls    ? QByteArrayLiteral("import QtQuick\nimport QtQuick.Controls\n"
                                                 "ApplicationWindow { width: 1280; height: 720; visible: true\n"
                                                 "  Button { anchors.centerIn: parent; text: \"Bervasto\" } }")
                          : QByteArrayLiteral("import QtQuick\nWindow { width: 1280; height: 720; visible: true }"));
    return QGuiApplication::exec();
}
