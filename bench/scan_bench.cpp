// The scan's image work on photos: per file the detected corners and the times of decoding,
// detection (with its decode), rectification, each filter and the PNG, and a scan saved end to end
// in black and white; the four filtered pages go to the output folder. Beside them, in the same
// run, OpenCV's decode, remap over the same maps and PNG encode (scan_cv_compare.py), when
// python3 with cv2 is there.
//
//   scan_bench [--out DIR] [--rounds N] [PHOTO ...]
//
// Without photos it paints its own: 2400 x 1800, 2400 x 3200 and 4000 x 3000 JPEGs.

#include "features/documents/scan/scan_image.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

using namespace bervasto::scan;

namespace {

// The median of `rounds` runs of fn, in milliseconds.
double medianMs(int rounds, const std::function<void()>& fn)
{
    // Every caller passes at least one round, since main raises --rounds to 1 or more.
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        fn();
        // Nanoseconds over 1e6 keep fractions of a millisecond, which matter for the short filter
        // and PNG steps.
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    // After sorting this picks the upper middle: for 5 rounds index 2, for 4 rounds index 2, the
    // slower of the two middle runs.
    return times[times.size() / 2];
}

// A photo of a slightly turned page with lines of "text" on a textured desk.
QByteArray paintPhoto(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB888);
    // The seed comes from the size, so each size paints the same photo on every run: 2400 x 1800
    // seeds 2400 * 7919 + 1800 = 19,007,400.
    QRandomGenerator random(w * 7919 + h);
    for (int y = 0; y < h; ++y) {
        uchar* row = image.scanLine(y);
        // RGB888 holds three bytes per pixel, hence 3 * w; each byte is 60 + a diagonal stripe of
        // period 23 + noise of 0 to 11, so 60 to 93, a dark desk behind the light page.
        for (int x = 0; x < 3 * w; ++x)
            row[x] = uchar(60 + (x / 3 + y) % 23 + random.bounded(12));
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The corners form no rectangle (the top edge falls from 0.12 to 0.16 of the height), so the
    // page is turned and skewed and the detection has real corners to find.
    const QPolygonF page { { w * 0.18, h * 0.12 }, { w * 0.84, h * 0.16 }, { w * 0.80, h * 0.90 },
        { w * 0.14, h * 0.86 } };
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(238, 236, 228));
    painter.drawPolygon(page);
    // The pen is at least 2 pixels wide and grows with the height: 3200 pixels tall gives 6.
    painter.setPen(QPen(QColor(40, 40, 48), std::max(2, h / 500)));
    for (int line = 0; line < 30; ++line) {
        // t runs from 0.08 to 0.08 + 29 * 0.028 = 0.892 of the way down the left edge.
        const double t = 0.08 + line * 0.028;
        const QPointF a = page[0] + (page[3] - page[0]) * t + (page[1] - page[0]) * 0.08;
        const QPointF b = page[1] + (page[2] - page[1]) * t - (page[1] - page[0]) * 0.08;
        // Each line starts 8% in from the left edge and covers 60% to 96% of the way to the right
        // inset point, with (line * 37) % 10 choosing the length.
        painter.drawLine(a, a + (b - a) * (0.6 + 0.4 * ((line * 37) % 10) / 10.0));
    }
    painter.end();
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.write(image);
    return out;
}

QString cornersText(const std::optional<Corners>& corners)
{
    // "none" in the output means detection found no page, and the default corners were used.
    if (!corners)
        return QStringLiteral("none");
    QStringList parts;
    for (const double value : *corners)
        parts << QString::number(value, 'f', 4);
    return parts.join(QLatin1Char(' '));
}

const char* modeName(ScanMode mode)
{
    switch (mode) {
    case ScanMode::blackWhite: return "blackWhite";
    case ScanMode::highContrast: return "highContrast";
    case ScanMode::grayscale: return "grayscale";
    case ScanMode::color: return "color";
    }
    // Reached only for a value outside the four named modes.
    return "";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The first argument is the program itself.
    QStringList args = app.arguments().mid(1);
    QString outDir = QDir::current().filePath(QStringLiteral("scan-bench-out"));
    int rounds = 5;
    QStringList photos;
    for (int i = 0; i < args.size(); ++i) {
        // --out and --rounds take the next argument only when there is one; a trailing flag is
        // read as a photo path, and a rounds value that is not a number reads as 0 and becomes 1.
        if (args[i] == QLatin1String("--out") && i + 1 < args.size())
            outDir = args[++i];
        else if (args[i] == QLatin1String("--rounds") && i + 1 < args.size())
            rounds = std::max(1, args[++i].toInt());
        else
            photos << args[i];
    }
    QDir().mkpath(outDir);
    // The temporary folder lives until main returns, so the painted photos can be read through the
    // whole loop below.
    QTemporaryDir painted;
    if (photos.isEmpty()) {
        for (const QSize size : { QSize(2400, 1800), QSize(2400, 3200), QSize(4000, 3000) }) {
            const QString path
                = painted.filePath(QStringLiteral("photo-%1x%2.jpg").arg(size.width()).arg(size.height()));
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(paintPhoto(size.width(), size.height()));
            photos << path;
        }
    }
    const QString compare = QStringLiteral(BERVASTO_BENCH_DIR "/scan_cv_compare.py");
    // Debian's own Python first: python3-opencv installs cv2 there.
    QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3"))
        ? QStringLiteral("/usr/bin/python3")
        : QStandardPaths::findExecutable(QStringLiteral("python3"));

    // std::as_const keeps the range-for from detaching the shared QStringList.
    for (const QString& path : std::as_const(photos)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::printf("%s: cannot be read\n", qPrintable(path));
            continue;
        }
        const QByteArray bytes = file.readAll();
        // The machine's load next to the figures: the pool's threads compete with it.
        QFile loadFile(QStringLiteral("/proc/loadavg"));
        const QByteArray load
            = loadFile.open(QIODevice::ReadOnly) ? loadFile.readAll().trimmed() : QByteArray("unknown");
        QImage upright;
        // The image from the last round is kept for detection and rectification below.
        const double decodeMs = medianMs(rounds, [&] { upright = decodeUpright(bytes); });
        if (upright.isNull()) {
            std::printf("%s: not an image\n", qPrintable(path));
            continue;
        }
        std::optional<Corners> corners;
        // Detection from the file's bytes includes its own decode; timing it beside detection on
        // the decoded image shows what the decode costs.
        const double detectMs = medianMs(rounds, [&] { corners = detectDocumentCornersRaw(bytes); });
        const double detectOnlyMs = medianMs(rounds, [&] { corners = detectCorners(upright); });
        // With no corners found the default ones are used, so rectification, the filters and the
        // end-to-end scan still run and are timed.
        const Corners used = corners.value_or(kDefaultCorners);
        QImage page;
        const double rectifyMs = medianMs(rounds, [&] { page = rectify(upright, used); });
        std::printf("%s  %dx%d\n  load_average %s\n  corners %s\n  page %dx%d\n",
            qPrintable(QFileInfo(path).fileName()), upright.width(), upright.height(), load.constData(),
            qPrintable(cornersText(corners)), page.width(), page.height());
        std::printf("  decode_ms %.2f\n  detect_with_decode_ms %.2f\n  detect_only_ms %.2f\n  rectify_ms %.2f\n",
            decodeMs, detectMs, detectOnlyMs, rectifyMs);
        // The color page's PNG time is kept for the ratio to OpenCV's encode further down.
        double colorPngMs = 0;
        // The modes are taken as numbered 0 to kScanModeCount - 1.
        for (int m = 0; m < kScanModeCount; ++m) {
            const ScanMode mode = ScanMode(m);
            QImage filtered;
            const double filterMs = medianMs(rounds, [&] { filtered = applyScanToImage(page, mode); });
            QByteArray png;
            const double pngMs = medianMs(rounds, [&] { png = encodePng(filtered); });
            if (mode == ScanMode::color)
                colorPngMs = pngMs;
            // For example photo-2400x1800.jpg with black and white gives
            // photo-2400x1800-blackWhite.png in the output folder.
            const QString out = QDir(outDir).filePath(QFileInfo(path).completeBaseName() + QLatin1Char('-')
                + QString::fromLatin1(modeName(mode)) + QStringLiteral(".png"));
            QFile target(out);
            if (target.open(QIODevice::WriteOnly))
                target.write(png);
            std::printf("  %s filter_ms %.2f png_ms %.2f png_bytes %lld\n", modeName(mode), filterMs, pngMs,
                static_cast<long long>(png.size()));
        }
        QByteArray saved;
        const double endToEndMs = medianMs(rounds, [&] {
            saved = rectifyAndScanRaw({ bytes, used, int(ScanMode::blackWhite) });
        });
        std::printf("  scan_saved_black_white_ms %.2f (goal < 250 on a 2400-pixel photo)\n", endToEndMs);

        // Without python3 the OpenCV figures are left out and the next photo begins.
        if (python.isEmpty()) {
            std::printf("  OpenCV comparison skipped: no python3\n");
            continue;
        }
        // The same page written out uncompressed for OpenCV to encode, and the same maps.
        const QString raw = QDir(outDir).filePath(QStringLiteral(".page.ppm"));
        // PPM is uncompressed, so OpenCV's encode starts from the same pixels and the ratio
        // compares encoders alone.
        page.save(raw, "PPM");
        QString skipped;
        // "imdecode_ms remap_ms imencode_ms" from OpenCV, or nothing (and why in skipped).
        const auto openCv = [&]() -> std::optional<std::array<double, 3>> {
            QProcess cv;
            // Arguments: the script, the photo, the raw page, its size, the rounds, then the
            // corners with 17 significant digits so the script maps exactly the same points.
            QStringList cvArgs { compare, path, raw, QString::number(page.width()), QString::number(page.height()),
                QString::number(rounds) };
            for (const double value : used)
                cvArgs << QString::number(value, 'g', 17);
            cv.start(python, cvArgs);
            // Waits up to 600,000 ms (ten minutes) for the script.
            cv.waitForFinished(600'000);
            const QString answer = QString::fromUtf8(cv.readAllStandardOutput()).trimmed();
            // The reason for a skip is the script's own "skip" line, or its standard error when it
            // printed nothing.
            if (cv.exitCode() != 0 || answer.startsWith(QLatin1String("skip"))) {
                skipped = answer.isEmpty() ? QString::fromUtf8(cv.readAllStandardError()).trimmed() : answer;
                return std::nullopt;
            }
            const QStringList times = answer.split(QLatin1Char(' '));
            // Anything other than exactly three numbers is reported as it stands and counts as
            // skipped.
            if (times.size() != 3) {
                skipped = answer;
                return std::nullopt;
            }
            return std::array<double, 3> { times[0].toDouble(), times[1].toDouble(), times[2].toDouble() };
        };
        const std::optional<std::array<double, 3>> cvTimes = openCv();
        if (!cvTimes) {
            // The raw page is removed before moving on, so no stale .page.ppm stays in the output
            // folder.
            QFile::remove(raw);
            std::printf("  OpenCV comparison skipped: %s\n", qPrintable(skipped));
            continue;
        }
        const auto [imdecode, remap, imencode] = *cvTimes;
        std::printf(
            "  cv2.imdecode_ms %.2f  detect_with_decode/imdecode %.2f (goal <= 1.1)\n", imdecode, detectMs / imdecode);
        std::printf("  cv2.remap_ms %.2f  rectify/remap %.2f (goal <= 1.5)\n", remap, rectifyMs / remap);
        std::printf(
            "  cv2.imencode_ms %.2f  png(color)/imencode %.2f (goal <= 1.05)\n", imencode, colorPngMs / imencode);

        // The two ratios again in turns, ours then OpenCV's, so that a change of the machine's
        // load falls on both sides; the medians of the turns' ratios last.
        constexpr int kTurns = 5;
        std::vector<double> detectRatios;
        std::vector<double> rectifyRatios;
        // A turn that OpenCV fails ends the turns early; both ratio lists grow together, so they
        // always have the same length.
        for (int turn = 0; turn < kTurns; ++turn) {
            const double detectTurn = medianMs(rounds, [&] { corners = detectDocumentCornersRaw(bytes); });
            const double rectifyTurn = medianMs(rounds, [&] { page = rectify(upright, used); });
            const std::optional<std::array<double, 3>> cvTurn = openCv();
            if (!cvTurn)
                break;
            detectRatios.push_back(detectTurn / (*cvTurn)[0]);
            rectifyRatios.push_back(rectifyTurn / (*cvTurn)[1]);
            std::printf(
                "  turn %d  detect_with_decode_ms %.2f cv2.imdecode_ms %.2f  rectify_ms %.2f cv2.remap_ms %.2f\n",
                turn + 1, detectTurn, (*cvTurn)[0], rectifyTurn, (*cvTurn)[1]);
        }
        QFile::remove(raw);
        if (!detectRatios.empty()) {
            std::sort(detectRatios.begin(), detectRatios.end());
            std::sort(rectifyRatios.begin(), rectifyRatios.end());
            // The upper middle of the sorted turns: with all 5 turns, index 2.
            std::printf(
                "  turns_median detect_with_decode/imdecode %.2f (goal <= 1.1)  rectify/remap %.2f (goal <= 1.5)\n",
                detectRatios[detectRatios.size() / 2], rectifyRatios[rectifyRatios.size() / 2]);
        }
    }
    return 0;
}
