#include "features/documents/scan/scan_image.h"

#include "bervasto/base/errors.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <limits>
#include <thread>
#include <vector>

namespace bervasto::scan {

namespace {

constexpr int kWorkingSide = 480;
constexpr double kMinSide = 8;
constexpr double kMaxSide = 1600;
constexpr std::int64_t kExactOtsuPixels = 230'400;

// Runs fn(firstRow, endRow) over bands of rows, on up to four threads for a large image; the
// bands write disjoint rows. A thread that cannot be started leaves its band to this one.
template <typename F> void forRowBands(int rows, std::int64_t pixels, const F& fn)
{
    const int threads = pixels < 250'000 ? 1 : std::clamp(int(std::thread::hardware_concurrency()), 1, 4);
    const int band = (rows + threads - 1) / threads;
    std::vector<std::thread> started;
    std::vector<std::pair<int, int>> left;
    for (int t = 1; t < threads; ++t) {
        const int first = t * band;
        const int end = std::min(rows, first + band);
        if (first >= end)
            break;
        try {
            started.emplace_back([&fn, first, end] { fn(first, end); });
        } catch (...) {
            left.emplace_back(first, end);
        }
    }
    fn(0, std::min(rows, band));
    for (const auto& [first, end] : left)
        fn(first, end);
    for (std::thread& thread : started)
        thread.join();
}

std::int64_t roundHalfAway(double value)
{
    return static_cast<std::int64_t>(std::llround(value));
}

} // namespace

namespace {

// What one decode may allocate, whatever the depth the format decodes to: half of Qt's decode
// limit (128 MB), which refuses a 48 MP photo decoded whole.
constexpr std::int64_t kDecodeBudgetBytes = 64LL * 1024 * 1024;

// The size to have the reader decode to, in the stored orientation: at most maxWidth wide once
// upright and within the budget. Invalid when the stored size already fits (or is not known).
QSize decodeSizeFor(QImageReader& reader, int maxWidth)
{
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty())
        return {};
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const std::int64_t width = turned ? stored.height() : stored.width();
    const std::int64_t height = turned ? stored.width() : stored.height();
    std::int64_t newWidth = width;
    std::int64_t newHeight = height;
    if (maxWidth > 0 && newWidth > maxWidth) {
        newWidth = maxWidth;
        newHeight = std::max<std::int64_t>(1, roundedQuotient(height * maxWidth, width));
    }
    const QImage::Format format = reader.imageFormat();
    const int depth
        = format == QImage::Format_Invalid ? 4 : std::max(1, QImage::toPixelFormat(format).bitsPerPixel() / 8);
    const std::int64_t budget = kDecodeBudgetBytes / depth;
    if (newWidth * newHeight > budget) {
        const double scale = std::sqrt(double(budget) / double(newWidth * newHeight));
        newWidth = std::max<std::int64_t>(1, std::int64_t(std::floor(double(newWidth) * scale)));
        newHeight = std::max<std::int64_t>(1, std::int64_t(std::floor(double(newHeight) * scale)));
    }
    if (newWidth == width && newHeight == height)
        return {};
    return turned ? QSize(int(newHeight), int(newWidth)) : QSize(int(newWidth), int(newHeight));
}

// decodeUpright, and whether the image came out smaller than stored.
QImage decodeScaled(const QByteArray& bytes, int maxWidth, bool* shrunk)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize scaled = decodeSizeFor(reader, maxWidth);
    if (scaled.isValid())
        reader.setScaledSize(scaled);
    if (shrunk)
        *shrunk = scaled.isValid();
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return {};
    // Deeper channels (16-bit PNG, floating point) come down to 8 bits; alpha is dropped.
    if (image.format() != QImage::Format_RGB888)
        image.convertTo(QImage::Format_RGB888);
    return image;
}

} // namespace

QImage decodeUpright(const QByteArray& bytes, int maxWidth)
{
    return decodeScaled(bytes, maxWidth, nullptr);
}

int otsuThreshold(const std::array<std::int64_t, 256>& histogram, std::int64_t n)
{
    // The variance wB wF (mB - mF)^2 equals (sumB wF - sumF wB)^2 / (wB wF): compared as exact
    // fractions in 128 bits, so equal variances tie exactly and the first level keeps the lead.
    __extension__ typedef unsigned __int128 Wide;
    std::int64_t total = 0;
    for (int i = 0; i < 256; ++i)
        total += i * histogram[i];
    int threshold = 127;
    Wide bestNumerator = 0;
    Wide bestDenominator = 0; // none yet: every split beats it
    std::int64_t wB = 0;
    std::int64_t sumB = 0;
    for (int t = 0; t < 256; ++t) {
        wB += histogram[t];
        if (wB == 0)
            continue;
        if (wB == n)
            break;
        sumB += t * histogram[t];
        const std::int64_t wF = n - wB;
        if (wF <= 0)
            continue; // more pixels counted than n: no split is defined here
        const std::int64_t sumF = total - sumB;
        const std::int64_t difference = sumB * wF - sumF * wB;
        const Wide magnitude = static_cast<Wide>(difference < 0 ? -difference : difference);
        const Wide numerator = magnitude * magnitude;
        const Wide denominator = static_cast<Wide>(wB) * static_cast<Wide>(wF);
        // numerator / denominator > bestNumerator / bestDenominator, cross-multiplied; exact while
        // n is at most the working image's 230,400 pixels, in long double beyond.
        const bool better = bestDenominator == 0
            || (n <= kExactOtsuPixels ? numerator * bestDenominator > bestNumerator * denominator
                                      : static_cast<long double>(numerator) / static_cast<long double>(denominator)
                        > static_cast<long double>(bestNumerator) / static_cast<long double>(bestDenominator));
        if (better) {
            bestNumerator = numerator;
            bestDenominator = denominator;
            threshold = t;
        }
    }
    return threshold;
}

double quadArea(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4)
{
    const double twice = x1 * y2 - x2 * y1 + x2 * y3 - x3 * y2 + x3 * y4 - x4 * y3 + x4 * y1 - x1 * y4;
    return std::abs(twice) / 2;
}

QSize workingSize(int width, int height)
{
    const int longer = std::max(width, height);
    if (longer <= kWorkingSide)
        return { width, height };
    // A side that rounds to nothing keeps one pixel, and the other side stays within the cap.
    const auto newWidth
        = std::clamp<std::int64_t>(roundedQuotient(std::int64_t(width) * kWorkingSide, longer), 1, kWorkingSide);
    const auto newHeight = std::clamp<std::int64_t>(roundedQuotient(newWidth * height, width), 1, kWorkingSide);
    return { int(newWidth), int(newHeight) };
}

std::optional<Corners> detectCorners(const QImage& upright)
{
    if (upright.isNull() || upright.format() != QImage::Format_RGB888)
        return std::nullopt;
    const int w = upright.width();
    const int h = upright.height();
    const QSize working = workingSize(w, h);
    const int W = working.width();
    const int H = working.height();
    const std::int64_t N = std::int64_t(W) * H;

    // First pass: the nearest source pixel of every working pixel, its grey level and the histogram.
    std::vector<int> columns(W);
    for (int i = 0; i < W; ++i)
        columns[i] = int(std::int64_t(i) * w / W);
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(N));
    std::array<std::int64_t, 256> histogram {};
    for (int j = 0; j < H; ++j) {
        const uchar* row = upright.constScanLine(int(std::int64_t(j) * h / H));
        std::uint8_t* out = grey.data() + std::size_t(j) * W;
        for (int i = 0; i < W; ++i) {
            const uchar* p = row + 3 * std::size_t(columns[i]);
            const int level = greyOf(p[0], p[1], p[2]);
            out[i] = std::uint8_t(level);
            ++histogram[level];
        }
    }
    const int t = otsuThreshold(histogram, N);

    // Second pass: the outermost light pixels along both diagonals; the first in scan order wins.
    std::int64_t count = 0;
    struct Extreme {
        std::int64_t value;
        int x = 0;
        int y = 0;
    };
    Extreme topLeft { std::numeric_limits<std::int64_t>::max() };
    Extreme bottomRight { std::numeric_limits<std::int64_t>::min() };
    Extreme topRight { std::numeric_limits<std::int64_t>::min() };
    Extreme bottomLeft { std::numeric_limits<std::int64_t>::max() };
    for (int y = 0; y < H; ++y) {
        const std::uint8_t* row = grey.data() + std::size_t(y) * W;
        for (int x = 0; x < W; ++x) {
            if (row[x] <= t)
                continue;
            ++count;
            const std::int64_t s = x + y;
            const std::int64_t d = x - y;
            if (s < topLeft.value)
                topLeft = { s, x, y };
            if (s > bottomRight.value)
                bottomRight = { s, x, y };
            if (d > topRight.value)
                topRight = { d, x, y };
            if (d < bottomLeft.value)
                bottomLeft = { d, x, y };
        }
    }
    // The bounds 0.10 N, 0.95 N and 0.15 N themselves pass; compared in integers.
    if (10 * count < N || 100 * count > 95 * N)
        return std::nullopt;
    const std::int64_t twiceArea = std::abs(std::int64_t(topLeft.x) * topRight.y - std::int64_t(topRight.x) * topLeft.y
        + std::int64_t(topRight.x) * bottomRight.y - std::int64_t(bottomRight.x) * topRight.y
        + std::int64_t(bottomRight.x) * bottomLeft.y - std::int64_t(bottomLeft.x) * bottomRight.y
        + std::int64_t(bottomLeft.x) * topLeft.y - std::int64_t(topLeft.x) * bottomLeft.y);
    if (10 * twiceArea < 3 * N)
        return std::nullopt;
    const double dw = W;
    const double dh = H;
    return Corners { topLeft.x / dw, topLeft.y / dh, topRight.x / dw, topRight.y / dh, bottomRight.x / dw,
        bottomRight.y / dh, bottomLeft.x / dw, bottomLeft.y / dh };
}

std::optional<Corners> detectDocumentCornersRaw(const QByteArray& bytes)
{
    return detectCorners(decodeUpright(bytes));
}

QSize rectifiedSize(const std::array<double, 8>& p)
{
    const auto distance
        = [&p](std::size_t a, std::size_t b) { return std::hypot(p[2 * b] - p[2 * a], p[2 * b + 1] - p[2 * a + 1]); };
    double width = std::max((distance(0, 1) + distance(3, 2)) / 2, kMinSide);
    double height = std::max((distance(0, 3) + distance(1, 2)) / 2, kMinSide);
    const double longer = std::max(width, height);
    if (longer > kMaxSide) {
        width *= kMaxSide / longer;
        height *= kMaxSide / longer;
    }
    // A side the cap brings below half a pixel still gets one row or column.
    return { int(std::max<std::int64_t>(1, roundHalfAway(width))),
        int(std::max<std::int64_t>(1, roundHalfAway(height))) };
}

QImage rectify(const QImage& upright, const Corners& corners)
{
    if (upright.isNull() || upright.format() != QImage::Format_RGB888)
        return {};
    const int w = upright.width();
    const int h = upright.height();
    std::array<double, 8> p {};
    for (std::size_t i = 0; i < 4; ++i) {
        // Fractions outside 0..1 (or not numbers) are pinned to the image.
        const double fx = std::isnan(corners[2 * i]) ? 0 : std::clamp(corners[2 * i], 0.0, 1.0);
        const double fy = std::isnan(corners[2 * i + 1]) ? 0 : std::clamp(corners[2 * i + 1], 0.0, 1.0);
        p[2 * i] = fx * w;
        p[2 * i + 1] = fy * h;
    }
    const QSize size = rectifiedSize(p);
    const int W = size.width();
    const int H = size.height();
    QImage out(W, H, QImage::Format_RGB888);
    if (out.isNull())
        throw AppException(QStringLiteral("Not enough memory for the scan"));

    // Weights in steps of 1/1024; the blend is rounded half up (all terms are positive).
    constexpr int kBits = 10;
    constexpr int kOne = 1 << kBits;
    const double maxX = w - 1;
    const double maxY = h - 1;
    const uchar* source = upright.constBits();
    const qsizetype stride = upright.bytesPerLine();
    uchar* target = out.bits();
    const qsizetype targetStride = out.bytesPerLine();
    forRowBands(H, std::int64_t(W) * H, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            // For a fixed v the blend is a straight line from the left edge point a to the right b.
            const double v = H > 1 ? double(y) / (H - 1) : 0.5;
            const double ax = (1 - v) * p[0] + v * p[6];
            const double ay = (1 - v) * p[1] + v * p[7];
            const double bx = (1 - v) * p[2] + v * p[4];
            const double by = (1 - v) * p[3] + v * p[5];
            uchar* row = target + y * targetStride;
            for (int x = 0; x < W; ++x) {
                const double u = W > 1 ? double(x) / (W - 1) : 0.5;
                const double sx = std::clamp(ax + u * (bx - ax), 0.0, maxX);
                const double sy = std::clamp(ay + u * (by - ay), 0.0, maxY);
                const int x0 = int(sx);
                const int y0 = int(sy);
                const int x1 = std::min(x0 + 1, w - 1);
                const int y1 = std::min(y0 + 1, h - 1);
                // Both are at least 0, where adding a half rounds.
                const int wx = int((sx - x0) * kOne + 0.5); // NOLINT(bugprone-incorrect-roundings)
                const int wy = int((sy - y0) * kOne + 0.5); // NOLINT(bugprone-incorrect-roundings)
                const int w00 = (kOne - wx) * (kOne - wy);
                const int w10 = wx * (kOne - wy);
                const int w01 = (kOne - wx) * wy;
                const int w11 = wx * wy;
                const uchar* r0 = source + y0 * stride;
                const uchar* r1 = source + y1 * stride;
                const std::size_t c0 = 3 * std::size_t(x0);
                const std::size_t c1 = 3 * std::size_t(x1);
                const uchar* p00 = r0 + c0;
                const uchar* p10 = r0 + c1;
                const uchar* p01 = r1 + c0;
                const uchar* p11 = r1 + c1;
                for (int c = 0; c < 3; ++c)
                    row[3 * x + c]
                        = uchar((p00[c] * w00 + p10[c] * w10 + p01[c] * w01 + p11[c] * w11 + (1 << (2 * kBits - 1)))
                            >> (2 * kBits));
            }
        }
    });
    return out;
}

namespace {

QImage greyCopy(const QImage& image)
{
    QImage out = image.convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < out.height(); ++y) {
        uchar* p = out.scanLine(y);
        for (int x = 0; x < out.width(); ++x, p += 3)
            p[0] = p[1] = p[2] = uchar(greyOf(p[0], p[1], p[2]));
    }
    return out;
}

} // namespace

int binarizeHalf(int width)
{
    return std::clamp(width / 12, 8, 80) / 2;
}

QImage binarize(const QImage& grey)
{
    const QImage source = grey.convertToFormat(QImage::Format_RGB888);
    const int W = source.width();
    const int H = source.height();
    QImage out(W, H, QImage::Format_RGB888);
    if (W == 0 || H == 0)
        return out;
    // The summed-area table: (W + 1) x (H + 1), zero on its first row and column.
    const std::size_t pitch = std::size_t(W) + 1;
    std::vector<std::int64_t> table(pitch * (std::size_t(H) + 1), 0);
    for (int y = 0; y < H; ++y) {
        const uchar* row = source.constScanLine(y);
        std::int64_t rowSum = 0;
        const std::int64_t* above = table.data() + std::size_t(y) * pitch;
        std::int64_t* current = table.data() + std::size_t(y + 1) * pitch;
        for (int x = 0; x < W; ++x) {
            rowSum += row[3 * std::size_t(x)];
            current[x + 1] = above[x + 1] + rowSum;
        }
    }
    const int half = binarizeHalf(W);
    const uchar* sourceBits = source.constBits();
    const qsizetype sourceStride = source.bytesPerLine();
    uchar* target = out.bits();
    const qsizetype targetStride = out.bytesPerLine();
    forRowBands(H, std::int64_t(W) * H, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            const int y0 = std::max(y - half, 0);
            const int y1 = std::min(y + half, H - 1);
            const std::int64_t* top = table.data() + std::size_t(y0) * pitch;
            const std::int64_t* bottom = table.data() + std::size_t(y1 + 1) * pitch;
            const uchar* in = sourceBits + y * sourceStride;
            uchar* row = target + y * targetStride;
            for (int x = 0; x < W; ++x) {
                const int x0 = std::max(x - half, 0);
                const int x1 = std::min(x + half, W - 1);
                const std::int64_t area = std::int64_t(x1 - x0 + 1) * (y1 - y0 + 1);
                const std::int64_t sum = bottom[x1 + 1] + top[x0] - top[x1 + 1] - bottom[x0];
                // g * area >= 0.85 * sum, in integers.
                const std::size_t at = 3 * std::size_t(x);
                const uchar level = std::int64_t(100) * in[at] * area >= 85 * sum ? 255 : 0;
                row[at] = row[at + 1] = row[at + 2] = level;
            }
        }
    });
    return out;
}

QImage applyScanToImage(const QImage& image, ScanMode mode)
{
    switch (mode) {
    case ScanMode::color: return image;
    case ScanMode::grayscale: return greyCopy(image);
    case ScanMode::highContrast: {
        QImage out = greyCopy(image);
        for (int y = 0; y < out.height(); ++y) {
            uchar* p = out.scanLine(y);
            // 2 c - 127.5 with the fraction dropped and clamped is 2 c - 128 clamped.
            for (int x = 0; x < 3 * out.width(); ++x)
                p[x] = uchar(std::clamp(2 * p[x] - 128, 0, 255));
        }
        return out;
    }
    case ScanMode::blackWhite: return binarize(greyCopy(image));
    }
    return image;
}

namespace {

void appendPngData(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<QByteArray*>(png_get_io_ptr(png));
    try {
        out->append(reinterpret_cast<const char*>(data), qsizetype(length));
    } catch (...) {
        png_error(png, "out of memory");
    }
}

void flushPngData(png_structp) { }

void ignorePngWarning(png_structp, png_const_charp) { }

// libpng reports errors by a long jump back here: nothing on this frame needs destroying.
bool writePng(const QImage& image, QByteArray* out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, ignorePngWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, appendPngData, flushPngData);
    png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), 8, PNG_COLOR_TYPE_RGB,
        PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 6);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_PAETH);
    png_write_info(png, info);
    for (int y = 0; y < image.height(); ++y)
        png_write_row(png, image.constScanLine(y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

QByteArray encodePng(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull() || rgb.width() == 0 || rgb.height() == 0)
        throw AppException(QStringLiteral("No image to write as PNG"));
    QByteArray out;
    out.reserve(qsizetype(rgb.width()) * rgb.height());
    if (!writePng(rgb, &out))
        throw AppException(QStringLiteral("The PNG could not be written"));
    return out;
}

std::optional<QByteArray> pickedImageFrom(const QByteArray& bytes, int maxWidth, int quality)
{
    bool shrunk = false;
    const QImage upright = decodeScaled(bytes, maxWidth, &shrunk);
    if (upright.isNull())
        return std::nullopt;
    if (!shrunk)
        return bytes;
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    // The bytes as they came still open: every decode shrinks them the same way.
    if (!writer.write(upright))
        return bytes;
    return out;
}

QByteArray limitPickedImage(const QByteArray& bytes, int maxWidth, int quality)
{
    return pickedImageFrom(bytes, maxWidth, quality).value_or(bytes);
}

QByteArray rectifyAndScanRaw(const RectifyRequest& request)
{
    const QImage upright = decodeUpright(request.imageBytes);
    if (upright.isNull())
        return request.imageBytes;
    const int index = request.modeIndex;
    const ScanMode mode = index >= 0 && index < kScanModeCount ? ScanMode(index) : ScanMode::color;
    return encodePng(applyScanToImage(rectify(upright, request.corners), mode));
}

} // namespace bervasto::scan
