#include "support/gallery.h"

#include "core/ui/module_setup.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

#include <cstdio>
#include <exception>

namespace bervasto::test {
namespace {

void wait(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

int runGallery(int argc, char** argv, const char* program, int settleMs, const GallerySetUp& setUp)
{
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <scene folder> <output folder>\n", program);
        return 2;
    }
    const QDir scenes(QString::fromLocal8Bit(argv[1]));
    const QDir out(QString::fromLocal8Bit(argv[2]));
    QDir().mkpath(out.path());

    try {
        bervasto::loadAppFonts(QStringLiteral(BERVASTO_ASSETS_DIR));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    QQuickStyle::setStyle(QStringLiteral("Material"));

    int failures = 0;
    const QStringList files = scenes.entryList({ QStringLiteral("Scene*.qml") }, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        for (const bool dark : { false, true }) {
            QQmlApplicationEngine engine;
            bervasto::setUpUiModule(engine);
            const std::shared_ptr<void> keep = setUp ? setUp(engine) : nullptr;
            engine.setInitialProperties({ { QStringLiteral("dark"), dark } });
            engine.load(QUrl::fromLocalFile(scenes.filePath(file)));
            auto* window
                = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
            if (!window) {
                std::fprintf(stderr, "%s did not load\n", qPrintable(file));
                ++failures;
                continue;
            }
            window->show();
            wait(settleMs);
            const QImage image = window->grabWindow();
            QString name = file.chopped(4).mid(5).toLower();
            name += dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png");
            if (image.isNull() || !image.convertToFormat(QImage::Format_RGB888).save(out.filePath(name), "PNG", 0)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
                ++failures;
            }
            window->close();
        }
    }
    std::printf("%lld scenes rendered to %s\n", static_cast<long long>(files.size()), qPrintable(out.path()));
    return failures == 0 && !files.isEmpty() ? 0 : 1;
}

} // namespace bervasto::test
