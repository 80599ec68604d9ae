#include "features/documents/scan/scan_image.h"

#include "bervasto/base/errors.h"
#include "features/documents/scan/row_bands.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QSysInfo>

#include <png.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstddef>
#include <limits>
#include <vector>

namespace bervasto::scan {

namespace {

constexpr int kWorkingSide = 480;
constexpr double kMinSide = 8;
constexpr double kMaxSide = 1600;
constexpr std::int64_t kExactOtsuPixels = 230'400;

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

// The image as the reader decodes it, in whatever format it gives, and whether it came out smaller
// than stored.
QImage decodeAsRead(const QByteArray& bytes, int maxWidth, bool* shrunk)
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
    return image;
}

// decodeUpright, and whether the image came out smaller than stored.
QImage decodeScaled(const QByteArray& bytes, int maxWidth, bool* shrunk)
{
    QImage image = decodeAsRead(bytes, maxWidth, shrunk);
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

namespace {

// Where a pixel's channels lie in an 8-bit format.
struct PixelLayout {
    int bytes;
    int red;
    int green;
    int blue;
};

// The layout of the formats detection reads as they are; nothing for the others.
std::optional<PixelLayout> layoutOf(QImage::Format format)
{
    if (format == QImage::Format_RGB888)
        return PixelLayout { 3, 0, 1, 2 };
    // 0xffRRGGBB as a native 32-bit word: its bytes lie B, G, R, 0xff on a little-endian machine.
    if (format == QImage::Format_RGB32 && QSysInfo::ByteOrder == QSysInfo::LittleEndian)
        return PixelLayout { 4, 2, 1, 0 };
    return std::nullopt;
}

std::optional<Corners> detectIn(const QImage& upright, const PixelLayout& layout)
{
    const int w = upright.width();
    const int h = upright.height();
    const QSize working = workingSize(w, h);
    const int W = working.width();
    const int H = working.height();
    const std::int64_t N = std::int64_t(W) * H;

    // First pass: the nearest source pixel of every working pixel, its grey level and the histogram.
    std::vector<std::size_t> columns(W);
    for (int i = 0; i < W; ++i)
        columns[i] = std::size_t(layout.bytes) * std::size_t(std::int64_t(i) * w / W);
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(N));
    std::array<std::int64_t, 256> histogram {};
    for (int j = 0; j < H; ++j) {
        const uchar* row = upright.constScanLine(int(std::int64_t(j) * h / H));
        std::uint8_t* out = grey.data() + std::size_t(j) * W;
        for (int i = 0; i < W; ++i) {
            const uchar* p = row + columns[i];
            const int level = greyOf(p[layout.red], p[layout.green], p[layout.blue]);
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

} // namespace

std::optional<Corners> detectCorners(const QImage& upright)
{
    if (upright.isNull() || upright.format() != QImage::Format_RGB888)
        return std::nullopt;
    return detectIn(upright, *layoutOf(QImage::Format_RGB888));
}

std::optional<Corners> detectDocumentCornersRaw(const QByteArray& bytes)
{
    // The decoded pixels read where they lie: converting all of them to RGB888 first would take
    // longer than sampling the few detection reads. Other formats convert as decodeUpright does.
    const QImage decoded = decodeAsRead(bytes, kPickedMaxWidth, nullptr);
    if (decoded.isNull())
        return std::nullopt;
    if (const std::optional<PixelLayout> layout = layoutOf(decoded.format()))
        return detectIn(decoded, *layout);
    return detectCorners(decoded.convertToFormat(QImage::Format_RGB888));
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

namespace {

struct SourcePixels {
    const uchar* bits;
    qsizetype stride;
    int width;
    int height;
};

// The source points of one output row: (x, y) + u (dx, dy).
struct RowLine {
    double x;
    double y;
    double dx;
    double dy;
};

// Weights in steps of 1/1024; the blend is rounded half up (all terms are positive).
constexpr int kWeightBits = 10;
constexpr int kWeightOne = 1 << kWeightBits;

// Where a run of output pixels sample the source: each one's top-left pixel and the weights of
// the next column and row.
constexpr int kRun = 256;
struct Samples {
    int x0[kRun];
    int y0[kRun];
    int wx[kRun];
    int wy[kRun];
};

// The samples of the pixels whose u are u[0..n). The same arithmetic in every version; a wider
// one only takes more pixels per instruction (no fused multiply-add, which would round apart).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void samplesOf(const double* __restrict u, int n, RowLine line, double maxX, double maxY, Samples* __restrict out)
{
    for (int i = 0; i < n; ++i) {
        // Clamped to the image, as std::clamp would (no point here is a NaN).
        const double sx = std::min(std::max(line.x + u[i] * line.dx, 0.0), maxX);
        const double sy = std::min(std::max(line.y + u[i] * line.dy, 0.0), maxY);
        const int x0 = int(sx);
        const int y0 = int(sy);
        out->x0[i] = x0;
        out->y0[i] = y0;
        // Both are at least 0, where adding a half rounds.
        out->wx[i] = int((sx - x0) * kWeightOne + 0.5); // NOLINT(bugprone-incorrect-roundings)
        out->wy[i] = int((sy - y0) * kWeightOne + 0.5); // NOLINT(bugprone-incorrect-roundings)
    }
}

// Sample i of a run, blended into out[0..3).
inline void blendInto(const SourcePixels& source, const Samples& s, int i, uchar* out)
{
    const int wx = s.wx[i];
    const int wy = s.wy[i];
    const uchar* p00 = source.bits + s.y0[i] * source.stride + 3 * qsizetype(s.x0[i]);
    // The next column and row, or the same one at the image's last.
    const qsizetype right = s.x0[i] < source.width - 1 ? 3 : 0;
    const uchar* p01 = p00 + (s.y0[i] < source.height - 1 ? source.stride : 0);
    // Across, then down: the same sum as weighing the four pixels by the products.
    for (int c = 0; c < 3; ++c) {
        const int top = p00[c] * (kWeightOne - wx) + p00[right + c] * wx;
        const int bottom = p01[c] * (kWeightOne - wx) + p01[right + c] * wx;
        out[c] = uchar((top * (kWeightOne - wy) + bottom * wy + (1 << (2 * kWeightBits - 1))) >> (2 * kWeightBits));
    }
}

// The source pixels a sample further on needs, asked for early: a turned page reads the source
// across many rows, where waiting for memory took most of the time.
constexpr int kAhead = 32;
inline void prefetchAhead(const SourcePixels& source, const Samples& s, int i, int n)
{
    if (i + kAhead >= n)
        return;
    const uchar* ahead = source.bits + s.y0[i + kAhead] * source.stride + 3 * qsizetype(s.x0[i + kAhead]);
    __builtin_prefetch(ahead);
    __builtin_prefetch(ahead + source.stride);
}

// One row of rectify, W pixels into row, in runs of kRun. Everything it reads is passed by value,
// so the compiler keeps it in registers although the row's bytes could alias anything.
void rectifyRow(SourcePixels source, const double* __restrict columnU, int W, RowLine line, uchar* __restrict row)
{
    Samples samples;
    for (int first = 0; first < W; first += kRun) {
        const int n = std::min(kRun, W - first);
        samplesOf(columnU + first, n, line, source.width - 1, source.height - 1, &samples);
        for (int i = 0; i < n; ++i) {
            prefetchAhead(source, samples, i, n);
            blendInto(source, samples, i, row + 3 * std::ptrdiff_t(first + i));
        }
    }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define BERVASTO_SCAN_SSE41 1

// rectifyRow with the four pixels' channels weighed in one go, the same integers exactly: down
// first (pairs of bytes multiplied and added), then across. It reads 8 bytes from each of the
// two rows, so a pixel whose read would pass the image's last byte is blended the plain way; the
// bytes past the pixels it needs get weight 0 (the weight of a next column or row that is not
// there is 0).
__attribute__((target("sse4.1"))) void rectifyRowSse41(SourcePixels source, qsizetype sourceBytes,
    const double* __restrict columnU, int W, RowLine line, uchar* __restrict row)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i rounding = _mm_set1_epi32(1 << (2 * kWeightBits - 1));
    Samples samples;
    for (int first = 0; first < W; first += kRun) {
        const int n = std::min(kRun, W - first);
        samplesOf(columnU + first, n, line, source.width - 1, source.height - 1, &samples);
        for (int i = 0; i < n; ++i) {
            prefetchAhead(source, samples, i, n);
            uchar* out = row + 3 * std::ptrdiff_t(first + i);
            const int y0 = samples.y0[i];
            const qsizetype at = y0 * source.stride + 3 * qsizetype(samples.x0[i]);
            const qsizetype down = y0 < source.height - 1 ? source.stride : 0;
            if (at + down + 8 > sourceBytes) {
                blendInto(source, samples, i, out);
                continue;
            }
            const int wx = samples.wx[i];
            const int wy = samples.wy[i];
            const __m128i top = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source.bits + at));
            const __m128i bottom = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source.bits + at + down));
            const __m128i pairs = _mm_unpacklo_epi8(top, bottom);
            const __m128i weights = _mm_set1_epi32(int(unsigned(wy) << 16 | unsigned(kWeightOne - wy)));
            // Column x0's three channels and x0 + 1's first, then the rest of x0 + 1.
            const __m128i left = _mm_madd_epi16(_mm_unpacklo_epi8(pairs, zero), weights);
            const __m128i rest = _mm_madd_epi16(_mm_unpackhi_epi8(pairs, zero), weights);
            const __m128i right = _mm_alignr_epi8(rest, left, 12);
            __m128i sum = _mm_add_epi32(
                _mm_mullo_epi32(left, _mm_set1_epi32(kWeightOne - wx)), _mm_mullo_epi32(right, _mm_set1_epi32(wx)));
            sum = _mm_srli_epi32(_mm_add_epi32(sum, rounding), 2 * kWeightBits);
            const auto bytes = unsigned(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packus_epi32(sum, sum), zero)));
            out[0] = uchar(bytes);
            out[1] = uchar(bytes >> 8);
            out[2] = uchar(bytes >> 16);
        }
    }
}

// rectifyRowSse41 two pixels at a time, one in each half of the registers.
__attribute__((target("avx2"))) void rectifyRowAvx2(SourcePixels source, qsizetype sourceBytes,
    const double* __restrict columnU, int W, RowLine line, uchar* __restrict row)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i rounding = _mm256_set1_epi32(1 << (2 * kWeightBits - 1));
    const auto bytesAt
        = [&source](qsizetype at) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source.bits + at)); };
    Samples samples;
    for (int first = 0; first < W; first += kRun) {
        const int n = std::min(kRun, W - first);
        samplesOf(columnU + first, n, line, source.width - 1, source.height - 1, &samples);
        int i = 0;
        for (; i + 1 < n; i += 2) {
            uchar* out = row + 3 * std::ptrdiff_t(first + i);
            prefetchAhead(source, samples, i, n);
            const qsizetype at0 = samples.y0[i] * source.stride + 3 * qsizetype(samples.x0[i]);
            const qsizetype at1 = samples.y0[i + 1] * source.stride + 3 * qsizetype(samples.x0[i + 1]);
            const qsizetype down0 = samples.y0[i] < source.height - 1 ? source.stride : 0;
            const qsizetype down1 = samples.y0[i + 1] < source.height - 1 ? source.stride : 0;
            if (at0 + down0 + 8 > sourceBytes || at1 + down1 + 8 > sourceBytes) {
                blendInto(source, samples, i, out);
                blendInto(source, samples, i + 1, out + 3);
                continue;
            }
            const __m128i top = _mm_unpacklo_epi64(bytesAt(at0), bytesAt(at1));
            const __m128i bottom = _mm_unpacklo_epi64(bytesAt(at0 + down0), bytesAt(at1 + down1));
            const __m256i pairs = _mm256_set_m128i(_mm_unpackhi_epi8(top, bottom), _mm_unpacklo_epi8(top, bottom));
            const auto downWeights = [&samples](int k) {
                return int(unsigned(samples.wy[k]) << 16 | unsigned(kWeightOne - samples.wy[k]));
            };
            const __m256i weights
                = _mm256_set_m128i(_mm_set1_epi32(downWeights(i + 1)), _mm_set1_epi32(downWeights(i)));
            const __m256i left = _mm256_madd_epi16(_mm256_unpacklo_epi8(pairs, zero), weights);
            const __m256i rest = _mm256_madd_epi16(_mm256_unpackhi_epi8(pairs, zero), weights);
            const __m256i right = _mm256_alignr_epi8(rest, left, 12);
            const __m256i across = _mm256_set_m128i(_mm_set1_epi32(samples.wx[i + 1]), _mm_set1_epi32(samples.wx[i]));
            const __m256i stay = _mm256_sub_epi32(_mm256_set1_epi32(kWeightOne), across);
            __m256i sum = _mm256_add_epi32(_mm256_mullo_epi32(left, stay), _mm256_mullo_epi32(right, across));
            sum = _mm256_srli_epi32(_mm256_add_epi32(sum, rounding), 2 * kWeightBits);
            const __m256i packed = _mm256_packus_epi16(_mm256_packus_epi32(sum, sum), zero);
            const auto first3 = unsigned(_mm_cvtsi128_si32(_mm256_castsi256_si128(packed)));
            const auto second3 = unsigned(_mm_cvtsi128_si32(_mm256_extracti128_si256(packed, 1)));
            out[0] = uchar(first3);
            out[1] = uchar(first3 >> 8);
            out[2] = uchar(first3 >> 16);
            out[3] = uchar(second3);
            out[4] = uchar(second3 >> 8);
            out[5] = uchar(second3 >> 16);
        }
        for (; i < n; ++i)
            blendInto(source, samples, i, row + 3 * std::ptrdiff_t(first + i));
    }
}

using RowFunction = void (*)(SourcePixels, qsizetype, const double*, int, RowLine, uchar*);

// The widest row function this processor runs; nothing for the plain one.
RowFunction fastRowFunction()
{
    static const RowFunction chosen = __builtin_cpu_supports("avx2") ? rectifyRowAvx2
        : __builtin_cpu_supports("sse4.1")                           ? rectifyRowSse41
                                                                     : nullptr;
    return chosen;
}
#endif

} // namespace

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

    const uchar* source = upright.constBits();
    const qsizetype stride = upright.bytesPerLine();
    uchar* target = out.bits();
    const qsizetype targetStride = out.bytesPerLine();
    // u of every column, the same quotient for every row.
    std::vector<double> columnU(static_cast<std::size_t>(W));
    for (int x = 0; x < W; ++x)
        columnU[std::size_t(x)] = W > 1 ? double(x) / (W - 1) : 0.5;
    const SourcePixels pixels { source, stride, w, h };
#ifdef BERVASTO_SCAN_SSE41
    const qsizetype sourceBytes = upright.sizeInBytes();
    const RowFunction fast = fastRowFunction();
#endif
    forRowBands(H, std::int64_t(W) * H, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            // For a fixed v the blend is a straight line from the left edge point a to the right b.
            const double v = H > 1 ? double(y) / (H - 1) : 0.5;
            const double ax = (1 - v) * p[0] + v * p[6];
            const double ay = (1 - v) * p[1] + v * p[7];
            const double dx = (1 - v) * p[2] + v * p[4] - ax;
            const double dy = (1 - v) * p[3] + v * p[5] - ay;
            const RowLine line { ax, ay, dx, dy };
            uchar* row = target + y * targetStride;
#ifdef BERVASTO_SCAN_SSE41
            if (fast) {
                fast(pixels, sourceBytes, columnU.data(), W, line, row);
                continue;
            }
#endif
            rectifyRow(pixels, columnU.data(), W, line, row);
        }
    });
    return out;
}

namespace {

// level(r, g, b) written to all three channels of a new image, over bands of rows.
template <typename Level> QImage mapGrey(const QImage& image, const Level& level)
{
    const QImage source = image.convertToFormat(QImage::Format_RGB888);
    const int W = source.width();
    const int H = source.height();
    QImage out(W, H, QImage::Format_RGB888);
    if (out.isNull())
        return out;
    forRowBands(H, std::int64_t(W) * H, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            const uchar* in = source.constScanLine(y);
            uchar* row = out.scanLine(y);
            for (int x = 0; x < 3 * W; x += 3)
                row[x] = row[x + 1] = row[x + 2] = level(in[x], in[x + 1], in[x + 2]);
        }
    });
    return out;
}

uchar greyLevel(int r, int g, int b)
{
    return uchar(greyOf(r, g, b));
}

// 2 c - 127.5 with the fraction dropped and clamped is 2 c - 128 clamped.
uchar highContrastLevel(int r, int g, int b)
{
    return uchar(std::clamp(2 * greyOf(r, g, b) - 128, 0, 255));
}

// The black and white image of a plane of W x H levels, against the window mean around each
// pixel. Sum is wide enough for the sum of every level.
template <typename Sum> QImage binarizeLevels(const std::vector<std::uint8_t>& levels, int W, int H)
{
    QImage out(W, H, QImage::Format_RGB888);
    if (out.isNull())
        return out;
    const std::int64_t pixels = std::int64_t(W) * H;
    // The summed-area table: (W + 1) x (H + 1), zero on its first row and column. Each row's
    // running sums first, then each column's, in bands of columns.
    const std::size_t pitch = std::size_t(W) + 1;
    std::vector<Sum> table(pitch * (std::size_t(H) + 1));
    std::fill_n(table.begin(), pitch, Sum(0));
    forRowBands(H, pixels, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            const std::uint8_t* in = levels.data() + std::size_t(y) * W;
            Sum* current = table.data() + std::size_t(y + 1) * pitch;
            Sum rowSum = 0;
            current[0] = 0;
            for (int x = 0; x < W; ++x) {
                rowSum += in[x];
                current[x + 1] = rowSum;
            }
        }
    });
    constexpr int kColumnBlock = 256;
    forRowBands((W + kColumnBlock - 1) / kColumnBlock, pixels, [&](int firstBlock, int endBlock) {
        const std::size_t first = std::size_t(firstBlock) * kColumnBlock + 1;
        const std::size_t end = std::min(std::size_t(endBlock) * kColumnBlock, std::size_t(W)) + 1;
        for (int y = 1; y < H; ++y) {
            const Sum* above = table.data() + std::size_t(y) * pitch;
            Sum* current = table.data() + std::size_t(y + 1) * pitch;
            for (std::size_t x = first; x < end; ++x)
                current[x] += above[x];
        }
    });
    const int half = binarizeHalf(W);
    uchar* target = out.bits();
    const qsizetype targetStride = out.bytesPerLine();
    forRowBands(H, pixels, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            const int y0 = std::max(y - half, 0);
            const int y1 = std::min(y + half, H - 1);
            const Sum* top = table.data() + std::size_t(y0) * pitch;
            const Sum* bottom = table.data() + std::size_t(y1 + 1) * pitch;
            const std::uint8_t* in = levels.data() + std::size_t(y) * W;
            uchar* row = target + y * targetStride;
            for (int x = 0; x < W; ++x) {
                const int x0 = std::max(x - half, 0);
                const int x1 = std::min(x + half, W - 1);
                const std::int64_t area = std::int64_t(x1 - x0 + 1) * (y1 - y0 + 1);
                const std::int64_t sum
                    = std::int64_t(bottom[x1 + 1] - bottom[x0]) - std::int64_t(top[x1 + 1] - top[x0]);
                // g * area >= 0.85 * sum, in integers.
                const uchar level = std::int64_t(100) * in[x] * area >= 85 * sum ? 255 : 0;
                uchar* pixel = row + 3 * std::ptrdiff_t(x);
                pixel[0] = pixel[1] = pixel[2] = level;
            }
        }
    });
    return out;
}

// binarize over the levels level(r, g, b) of an image's pixels.
template <typename Level> QImage binarizeBy(const QImage& image, const Level& level)
{
    const QImage source = image.convertToFormat(QImage::Format_RGB888);
    const int W = source.width();
    const int H = source.height();
    if (W == 0 || H == 0)
        return QImage(W, H, QImage::Format_RGB888);
    std::vector<std::uint8_t> levels(std::size_t(W) * std::size_t(H));
    forRowBands(H, std::int64_t(W) * H, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            const uchar* in = source.constScanLine(y);
            std::uint8_t* out = levels.data() + std::size_t(y) * W;
            for (int x = 0; x < W; ++x) {
                const uchar* pixel = in + 3 * std::ptrdiff_t(x);
                out[x] = level(pixel[0], pixel[1], pixel[2]);
            }
        }
    });
    // 32 bits hold the sum of up to 16,843,009 levels of 255.
    if (std::int64_t(W) * H <= std::int64_t(std::numeric_limits<std::uint32_t>::max() / 255))
        return binarizeLevels<std::uint32_t>(levels, W, H);
    return binarizeLevels<std::uint64_t>(levels, W, H);
}

} // namespace

int binarizeHalf(int width)
{
    return std::clamp(width / 12, 8, 80) / 2;
}

QImage binarize(const QImage& grey)
{
    // The first channel is the level of a grey image.
    return binarizeBy(grey, [](int r, int, int) { return uchar(r); });
}

QImage applyScanToImage(const QImage& image, ScanMode mode)
{
    switch (mode) {
    case ScanMode::color: return image;
    case ScanMode::grayscale: return mapGrey(image, greyLevel);
    case ScanMode::highContrast: return mapGrey(image, highContrastLevel);
    // The grey copy's first channel is greyOf of each pixel: taken straight from the image.
    case ScanMode::blackWhite: return binarizeBy(image, greyLevel);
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
