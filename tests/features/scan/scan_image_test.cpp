// Corner detection, rectification, the filters and the PNG, on small images painted here.

#include "features/documents/scan/scan_image.h"

#include "features/scan/photo_files.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QtEndian>

#include <zlib.h>

#include <cstring>

namespace bervasto::scan {
namespace {

QImage filled(int w, int h, int level)
{
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(QColor(level, level, level));
    return image;
}

void paintRect(QImage& image, int x0, int y0, int x1, int y1, int level)
{
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            image.setPixelColor(x, y, QColor(level, level, level));
}

QByteArray encoded(const QImage& image, const char* format = "png")
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(95);
    EXPECT_TRUE(writer.write(image));
    return out;
}

Corners fractions(std::array<int, 8> pixels, int w, int h)
{
    Corners out {};
    for (size_t i = 0; i < 4; ++i) {
        out[2 * i] = double(pixels[2 * i]) / w;
        out[2 * i + 1] = double(pixels[2 * i + 1]) / h;
    }
    return out;
}

// --- detection -----------------------------------------------------------------------------

struct DetectRow {
    const char* name;
    QImage (*paint)();
    std::optional<Corners> expected;
};

class DetectTest : public ::testing::TestWithParam<DetectRow> { };

TEST_P(DetectTest, Corners)
{
    const DetectRow& row = GetParam();
    const std::optional<Corners> found = detectCorners(row.paint());
    ASSERT_EQ(found.has_value(), row.expected.has_value());
    if (found) {
        for (int i = 0; i < 8; ++i)
            EXPECT_DOUBLE_EQ((*found)[i], (*row.expected)[i]) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DetectTest,
    ::testing::Values(DetectRow { "sheetInTheMiddle",
                          [] {
                              QImage image = filled(400, 300, 30);
                              paintRect(image, 100, 75, 299, 224, 230);
                              return image;
                          },
                          fractions({ 100, 75, 299, 75, 299, 224, 100, 224 }, 400, 300) },
        // 12 % of light passes the light test, but its extremes span too little of the image.
        DetectRow { "brightBandAlongTheTop",
            [] {
                QImage image = filled(100, 100, 20);
                paintRect(image, 0, 0, 99, 11, 240);
                return image;
            },
            std::nullopt },
        DetectRow { "lightReachingAllFourCorners",
            [] {
                QImage image = filled(100, 80, 235);
                paintRect(image, 30, 25, 69, 54, 15);
                return image;
            },
            fractions({ 0, 0, 99, 0, 99, 79, 0, 79 }, 100, 80) },
        // The top-left pixel is dark: (11, 10) and (10, 11) share the smallest x + y; the upper wins.
        DetectRow { "tieOnTheDiagonalGoesToTheTopmost",
            [] {
                QImage image = filled(80, 80, 10);
                paintRect(image, 10, 10, 59, 59, 250);
                paintRect(image, 10, 10, 10, 10, 10);
                return image;
            },
            fractions({ 11, 10, 59, 10, 59, 59, 10, 59 }, 80, 80) },
        DetectRow { "uniformBlack", [] { return filled(60, 40, 0); }, std::nullopt },
        DetectRow { "uniformGrey65", [] { return filled(60, 40, 65); }, std::nullopt },
        DetectRow { "uniformWhite", [] { return filled(60, 40, 255); }, std::nullopt },
        DetectRow { "oneColumn", [] { return filled(1, 4000, 200); }, std::nullopt },
        DetectRow { "oneRow", [] { return filled(4000, 1, 200); }, std::nullopt }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DetectTest, BoundsOfTheLightAreaPass)
{
    // Exactly 10 % light (1,000 of 10,000 pixels) spread so that it spans the image.
    QImage tenPercent = filled(100, 100, 20);
    paintRect(tenPercent, 0, 0, 99, 8, 240); // 900
    paintRect(tenPercent, 99, 9, 99, 9, 240); // 1
    paintRect(tenPercent, 0, 99, 98, 99, 240); // 99
    const std::optional<Corners> found = detectCorners(tenPercent);
    ASSERT_TRUE(found.has_value());
    EXPECT_DOUBLE_EQ((*found)[4], 0.98);
    EXPECT_DOUBLE_EQ((*found)[5], 0.99);
    paintRect(tenPercent, 99, 9, 99, 9, 20); // one pixel less
    EXPECT_FALSE(detectCorners(tenPercent).has_value());

    // A dark block of 500 pixels leaves 95 % light exactly, which passes; 499 do not.
    QImage ninetyFive = filled(100, 100, 240);
    paintRect(ninetyFive, 40, 40, 64, 59, 20); // 25 x 20
    EXPECT_TRUE(detectCorners(ninetyFive).has_value());
    paintRect(ninetyFive, 64, 59, 64, 59, 240);
    EXPECT_FALSE(detectCorners(ninetyFive).has_value());
}

TEST(DetectTest, WorkingSize)
{
    EXPECT_EQ(workingSize(4000, 3000), QSize(480, 360));
    EXPECT_EQ(workingSize(300, 200), QSize(300, 200));
    EXPECT_EQ(workingSize(480, 100), QSize(480, 100));
    EXPECT_EQ(workingSize(3000, 4000), QSize(360, 480));
    EXPECT_EQ(workingSize(1, 4000), QSize(1, 480));
    EXPECT_EQ(workingSize(4000, 1), QSize(480, 1));
    EXPECT_EQ(workingSize(961, 481), QSize(480, 240)); // 480.0 x 240.25
    EXPECT_EQ(workingSize(4000, 2999), QSize(480, 360)); // 359.88
}

TEST(DetectTest, BytesThatAreNoImageYieldNothing)
{
    EXPECT_FALSE(detectDocumentCornersRaw(QByteArray("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n")).has_value());
    EXPECT_FALSE(detectDocumentCornersRaw(QByteArray()).has_value());
}

TEST(OtsuTest, Rules)
{
    std::array<std::int64_t, 256> one {};
    one[90] = 50;
    EXPECT_EQ(otsuThreshold(one, 50), 127);

    std::array<std::int64_t, 256> two {};
    two[40] = 30;
    two[200] = 70;
    EXPECT_EQ(otsuThreshold(two, 100), 40);

    // Splitting after 0 and after 10 give the same variance: the first level keeps it.
    std::array<std::int64_t, 256> tie {};
    tie[0] = tie[10] = tie[20] = 1;
    EXPECT_EQ(otsuThreshold(tie, 3), 0);

    // Many pixels: the products exceed 32 bits.
    std::array<std::int64_t, 256> large {};
    large[10] = 115'200;
    large[250] = 115'200;
    EXPECT_EQ(otsuThreshold(large, 230'400), 10);
}

TEST(QuadAreaTest, EitherWinding)
{
    EXPECT_DOUBLE_EQ(quadArea(0, 0, 4, 0, 4, 3, 0, 3), 12);
    EXPECT_DOUBLE_EQ(quadArea(0, 0, 0, 3, 4, 3, 4, 0), 12);
    EXPECT_DOUBLE_EQ(quadArea(1, 1, 1, 1, 1, 1, 1, 1), 0);
}

// --- the upright decode, through all three paths ------------------------------------------

TEST(OrientationTest, ExifSixIsAppliedByDetectionRectificationAndDisplay)
{
    // Stored 160 x 96 with a light sheet at the left; shown upright it is 96 x 160 with the
    // sheet at the top.
    QImage stored = filled(160, 96, 16);
    paintRect(stored, 16, 16, 79, 79, 240);
    const QByteArray bytes = test::turnedJpeg(stored);

    const QImage shown = decodeUpright(bytes);
    ASSERT_EQ(shown.size(), QSize(96, 160));
    EXPECT_GT(qGray(shown.pixel(48, 40)), 200);
    EXPECT_LT(qGray(shown.pixel(48, 130)), 60);

    const std::optional<Corners> corners = detectDocumentCornersRaw(bytes);
    ASSERT_TRUE(corners.has_value());
    // Stored (16..79, 16..79) turned clockwise lands at x 16..79, y 16..79 of the 96-wide image.
    const Corners expected = fractions({ 16, 16, 79, 16, 79, 79, 16, 79 }, 96, 160);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR((*corners)[i], expected[i], 2.5 / (i % 2 ? 160 : 96)) << i;

    const QByteArray png = rectifyAndScanRaw({ bytes, { 0, 0, 1, 0, 1, 1, 0, 1 }, int(ScanMode::color) });
    const QImage page = QImage::fromData(png, "PNG");
    EXPECT_EQ(page.size(), QSize(96, 160));
}

// --- rectification ------------------------------------------------------------------------

TEST(RectifyTest, OutputSizes)
{
    const auto sized = [](double top, double side) { return rectifiedSize({ 0, 0, top, 0, top, side, 0, side }); };
    EXPECT_EQ(sized(3200, 1600), QSize(1600, 800));
    EXPECT_EQ(sized(1000, 1500), QSize(1000, 1500));
    EXPECT_EQ(rectifiedSize({ 5, 5, 5, 5, 5, 5, 5, 5 }), QSize(8, 8));
    EXPECT_EQ(sized(799.5, 640.49), QSize(800, 640)); // halves away from zero
    // 8 comes before the cap: a quadrilateral 400 times longer than wide has a short side of 4.
    EXPECT_EQ(sized(3200, 2), QSize(1600, 4));
    // A side that would round to nothing keeps one pixel.
    EXPECT_EQ(sized(3'200'000, 1), QSize(1600, 1));
}

TEST(RectifyTest, DefaultCornersOfA1000By800Image)
{
    const QImage out = rectify(filled(1000, 800, 90), kDefaultCorners);
    EXPECT_EQ(out.size(), QSize(800, 640));
    EXPECT_EQ(out.format(), QImage::Format_RGB888);
}

TEST(RectifyTest, CornersLandOnTheOutputCornersAndSamplingStaysInTheImage)
{
    QImage image(10, 6, QImage::Format_RGB888);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x)
            image.setPixelColor(x, y, QColor(x * 25, y * 40, 7));
    // Corners at 1.0 point one pixel past the last column and row: sampled at the edge.
    const QImage out = rectify(image, { 0, 0, 1, 0, 1, 1, 0, 1 });
    ASSERT_EQ(out.size(), QSize(10, 8)); // the height is raised to 8
    EXPECT_EQ(out.pixelColor(0, 0), image.pixelColor(0, 0));
    EXPECT_EQ(out.pixelColor(9, 0), image.pixelColor(9, 0));
    EXPECT_EQ(out.pixelColor(9, 7), image.pixelColor(9, 5));
    EXPECT_EQ(out.pixelColor(0, 7), image.pixelColor(0, 5));

    // Fractions outside 0..1 and not-a-number are pinned to the image.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QImage wild = rectify(image, { -3, nan, 7, -1, 1e9, 2, nan, 5 });
    EXPECT_FALSE(wild.isNull());
}

TEST(RectifyTest, OnePixelWideOrHighImages)
{
    for (const QSize size : { QSize(1, 300), QSize(300, 1), QSize(1, 1) }) {
        const QImage out = rectify(filled(size.width(), size.height(), 77), { 0, 0, 1, 0, 1, 1, 0, 1 });
        ASSERT_FALSE(out.isNull()) << size.width() << "x" << size.height();
        EXPECT_EQ(out.pixelColor(out.width() - 1, out.height() - 1), QColor(77, 77, 77));
    }
}

TEST(RectifyTest, BlendsBilinearly)
{
    // Two columns, black and white: halfway between them is mid-grey.
    QImage image(2, 1, QImage::Format_RGB888);
    image.setPixelColor(0, 0, Qt::black);
    image.setPixelColor(1, 0, Qt::white);
    // Corners at x 0 and 0.5 (pixel 1): 8 columns from 0 to 1.
    const QImage out = rectify(image, { 0, 0, 0.5, 0, 0.5, 0, 0, 0 });
    ASSERT_EQ(out.width(), 8);
    EXPECT_EQ(out.pixelColor(0, 0).red(), 0);
    EXPECT_EQ(out.pixelColor(7, 0).red(), 255);
    EXPECT_NEAR(out.pixelColor(3, 0).red(), 255.0 * 3 / 7, 0.6);
}

// Random levels in every channel: a pixel taken from the wrong place or channel stands out.
QImage noise(int w, int h, quint32 seed)
{
    QImage image(w, h, QImage::Format_RGB888);
    QRandomGenerator random(seed);
    for (int y = 0; y < h; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < 3 * w; ++x)
            row[x] = uchar(random.bounded(256));
    }
    return image;
}

// Rectification one pixel at a time as described: the corners blended bilinearly at (u, v), the
// source point clamped to the image, its four pixels weighed in steps of 1/1024.
QImage rectifiedOneByOne(const QImage& image, const Corners& c)
{
    const int w = image.width();
    const int h = image.height();
    std::array<double, 8> p {};
    for (size_t i = 0; i < 4; ++i) {
        p[2 * i] = c[2 * i] * w;
        p[2 * i + 1] = c[2 * i + 1] * h;
    }
    const QSize size = rectifiedSize(p);
    QImage out(size, QImage::Format_RGB888);
    for (int y = 0; y < size.height(); ++y) {
        const double v = size.height() > 1 ? double(y) / (size.height() - 1) : 0.5;
        for (int x = 0; x < size.width(); ++x) {
            const double u = size.width() > 1 ? double(x) / (size.width() - 1) : 0.5;
            const double sx = (1 - v) * ((1 - u) * p[0] + u * p[2]) + v * ((1 - u) * p[6] + u * p[4]);
            const double sy = (1 - v) * ((1 - u) * p[1] + u * p[3]) + v * ((1 - u) * p[7] + u * p[5]);
            const double cx = std::clamp(sx, 0.0, w - 1.0);
            const double cy = std::clamp(sy, 0.0, h - 1.0);
            const int x0 = int(cx);
            const int y0 = int(cy);
            const int x1 = std::min(x0 + 1, w - 1);
            const int y1 = std::min(y0 + 1, h - 1);
            const int wx = int(std::lround((cx - x0) * 1024));
            const int wy = int(std::lround((cy - y0) * 1024));
            const QColor a = image.pixelColor(x0, y0);
            const QColor b = image.pixelColor(x1, y0);
            const QColor d = image.pixelColor(x0, y1);
            const QColor e = image.pixelColor(x1, y1);
            const auto blend = [&](int pa, int pb, int pd, int pe) {
                return ((1024 - wx) * (1024 - wy) * pa + wx * (1024 - wy) * pb + (1024 - wx) * wy * pd + wx * wy * pe
                           + (1 << 19))
                    >> 20;
            };
            out.setPixelColor(x, y,
                QColor(blend(a.red(), b.red(), d.red(), e.red()), blend(a.green(), b.green(), d.green(), e.green()),
                    blend(a.blue(), b.blue(), d.blue(), e.blue())));
        }
    }
    return out;
}

// The largest difference of any channel of any pixel; -1 when the sizes differ.
int largestDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* p = a.constScanLine(y);
        const uchar* q = b.constScanLine(y);
        for (int x = 0; x < 3 * a.width(); ++x)
            largest = std::max(largest, std::abs(p[x] - q[x]));
    }
    return largest;
}

TEST(RectifyTest, LargePagesMatchSamplingOnePixelAtATime)
{
    // Pages large enough to be cut into bands, of heights no band size divides; sources whose
    // rows have no padding (a width of a multiple of four) and with it, corners on the last
    // column and row, turned and mirrored quadrilaterals. Rounding the blend of the corners in
    // another order may move a weight by 1/1024: a level by one at most.
    struct Case {
        const char* name;
        QSize source;
        Corners corners;
    };
    const std::vector<Case> cases {
        { "the whole image, rows without padding", { 1200, 901 }, { 0, 0, 1, 0, 1, 1, 0, 1 } },
        { "a turned page", { 1001, 1403 }, { 0.3, 0.05, 0.95, 0.4, 0.6, 0.97, 0.02, 0.55 } },
        { "upside down", { 1600, 1203 }, { 0.9, 0.9, 0.1, 0.9, 0.1, 0.1, 0.9, 0.1 } },
        { "a page taller than the cap", { 1000, 3203 }, { 0.1, 0, 0.9, 0, 1, 1, 0, 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image
            = noise(c.source.width(), c.source.height(), quint32(c.source.width() * 7 + c.source.height()));
        const QImage out = rectify(image, c.corners);
        ASSERT_GE(qint64(out.width()) * out.height(), 250'000);
        const int difference = largestDifference(out, rectifiedOneByOne(image, c.corners));
        EXPECT_GE(difference, 0) << "sizes differ";
        EXPECT_LE(difference, 1);
    }
}

// --- filters -------------------------------------------------------------------------------

TEST(FilterTest, GreyKeepsEveryNeutralLevel)
{
    QImage image(256, 1, QImage::Format_RGB888);
    for (int x = 0; x < 256; ++x)
        image.setPixelColor(x, 0, QColor(x, x, x));
    const QImage grey = applyScanToImage(image, ScanMode::grayscale);
    for (int x = 0; x < 256; ++x)
        ASSERT_EQ(grey.pixelColor(x, 0), QColor(x, x, x)) << x;
}

TEST(FilterTest, GreyByTheWeightsInEveryChannel)
{
    QImage image(3, 1, QImage::Format_RGB888);
    image.setPixelColor(0, 0, QColor(255, 0, 0));
    image.setPixelColor(1, 0, QColor(0, 255, 0));
    image.setPixelColor(2, 0, QColor(10, 200, 90));
    const QImage grey = applyScanToImage(image, ScanMode::grayscale);
    EXPECT_EQ(grey.pixelColor(0, 0), QColor(76, 76, 76)); // 76.245
    EXPECT_EQ(grey.pixelColor(1, 0), QColor(149, 149, 149)); // 149.685
    EXPECT_EQ(grey.pixelColor(2, 0), QColor(130, 130, 130)); // 130.65
    EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 0, 0)); // a copy
}

TEST(FilterTest, HighContrastDoublesAboutMidGrey)
{
    const std::vector<std::pair<int, int>> table { { 0, 0 }, { 63, 0 }, { 64, 0 }, { 65, 2 }, { 100, 72 }, { 128, 128 },
        { 191, 254 }, { 192, 255 }, { 255, 255 } };
    QImage image(int(table.size()), 1, QImage::Format_RGB888);
    for (int i = 0; i < int(table.size()); ++i)
        image.setPixelColor(i, 0, QColor(table[i].first, table[i].first, table[i].first));
    const QImage out = applyScanToImage(image, ScanMode::highContrast);
    for (int i = 0; i < int(table.size()); ++i)
        EXPECT_EQ(out.pixelColor(i, 0).red(), table[i].second) << table[i].first;
}

TEST(FilterTest, ColorIsTheImageItself)
{
    const QImage image = filled(5, 5, 33);
    EXPECT_EQ(applyScanToImage(image, ScanMode::color).cacheKey(), image.cacheKey());
}

TEST(BinarizeTest, UniformPagesComeOutWhite)
{
    for (const int level : { 0, 1, 128, 255 }) {
        const QImage out = applyScanToImage(filled(30, 20, level), ScanMode::blackWhite);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x)
                ASSERT_EQ(out.pixelColor(x, y), QColor(Qt::white)) << level;
    }
}

TEST(BinarizeTest, ExactlyEightyFivePercentIsWhite)
{
    // Two pixels in one window: 17 against a mean of 20 is exactly 85 %; 16 is below.
    QImage at(2, 1, QImage::Format_RGB888);
    at.setPixelColor(0, 0, QColor(17, 17, 17));
    at.setPixelColor(1, 0, QColor(23, 23, 23));
    EXPECT_EQ(binarize(at).pixelColor(0, 0), QColor(Qt::white));
    at.setPixelColor(0, 0, QColor(16, 16, 16));
    EXPECT_EQ(binarize(at).pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(binarize(at).pixelColor(1, 0), QColor(Qt::white));
}

TEST(BinarizeTest, TextOnAPage)
{
    QImage page = filled(200, 100, 220);
    paintRect(page, 50, 40, 149, 44, 40); // a dark line of "text"
    const QImage out = binarize(page);
    EXPECT_EQ(out.pixelColor(100, 42), QColor(Qt::black));
    EXPECT_EQ(out.pixelColor(100, 80), QColor(Qt::white));
    EXPECT_EQ(out.pixelColor(10, 10), QColor(Qt::white));
}

TEST(BinarizeTest, WindowFollowsTheWidth)
{
    const std::vector<std::pair<int, int>> table { { 1, 4 }, { 96, 4 }, { 119, 4 }, { 120, 5 }, { 959, 39 },
        { 960, 40 }, { 5000, 40 } };
    for (const auto& [width, half] : table)
        EXPECT_EQ(binarizeHalf(width), half) << width;
}

TEST(FilterTest, LargePagesAreFilteredInEveryRow)
{
    // Large enough to be cut into bands, of a height no band size divides.
    const QImage page = noise(1001, 777, 5);
    const QImage grey = applyScanToImage(page, ScanMode::grayscale);
    const QImage contrast = applyScanToImage(page, ScanMode::highContrast);
    ASSERT_EQ(grey.size(), page.size());
    ASSERT_EQ(contrast.size(), page.size());
    int wrong = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor p = page.pixelColor(x, y);
            const int level = greyOf(p.red(), p.green(), p.blue());
            const int high = std::clamp(2 * level - 128, 0, 255);
            wrong += grey.pixelColor(x, y) != QColor(level, level, level);
            wrong += contrast.pixelColor(x, y) != QColor(high, high, high);
        }
    EXPECT_EQ(wrong, 0);
}

TEST(BinarizeTest, LargePagesAgainstTheWindowMeanOfEveryPixel)
{
    // Noise in bands of three levels, so both outcomes occur; large enough to be cut into bands
    // and for the summed-area table to be built in bands of rows and of columns.
    const int w = 733;
    const int h = 611;
    QImage page(w, h, QImage::Format_RGB888);
    QRandomGenerator random(11);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int level = int(random.bounded(60)) + 60 * ((x / 97 + y / 53) % 3);
            page.setPixelColor(x, y, QColor(level, level, level));
        }
    const QImage out = binarize(page);
    ASSERT_EQ(out.size(), page.size());
    const int half = binarizeHalf(w);
    // Sums of each column over the window's rows, then across the window's columns.
    std::vector<std::int64_t> columns(static_cast<size_t>(w));
    int wrong = 0;
    int white = 0;
    for (int y = 0; y < h; ++y) {
        const int y0 = std::max(y - half, 0);
        const int y1 = std::min(y + half, h - 1);
        for (int x = 0; x < w; ++x) {
            columns[size_t(x)] = 0;
            for (int row = y0; row <= y1; ++row)
                columns[size_t(x)] += page.pixelColor(x, row).red();
        }
        for (int x = 0; x < w; ++x) {
            const int x0 = std::max(x - half, 0);
            const int x1 = std::min(x + half, w - 1);
            std::int64_t sum = 0;
            for (int column = x0; column <= x1; ++column)
                sum += columns[size_t(column)];
            const std::int64_t area = std::int64_t(x1 - x0 + 1) * (y1 - y0 + 1);
            const bool isWhite = std::int64_t(100) * page.pixelColor(x, y).red() * area >= 85 * sum;
            white += isWhite;
            wrong += out.pixelColor(x, y) != QColor(isWhite ? Qt::white : Qt::black);
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(white, 0);
    EXPECT_LT(white, w * h);
    // The black and white scan is this of the grey copy.
    EXPECT_EQ(applyScanToImage(page, ScanMode::blackWhite), out);
}

// --- PNG -----------------------------------------------------------------------------------

QByteArray chunkData(const QByteArray& png, const char* type)
{
    QByteArray data;
    qsizetype at = 8;
    while (at + 8 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        if (std::memcmp(png.constData() + at + 4, type, 4) == 0)
            data.append(png.mid(at + 8, length));
        at += 12 + length;
    }
    return data;
}

TEST(PngTest, EightBitRgbLevelSixPaethAndLossless)
{
    QImage image(37, 23, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor((x * 7) % 256, (y * 11) % 256, (x * y) % 256));
    const QByteArray png = encodePng(image);
    ASSERT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
    const QByteArray header = chunkData(png, "IHDR");
    ASSERT_EQ(header.size(), 13);
    EXPECT_EQ(qFromBigEndian<quint32>(header.constData()), 37u);
    EXPECT_EQ(qFromBigEndian<quint32>(header.constData() + 4), 23u);
    EXPECT_EQ(quint8(header[8]), 8); // bit depth
    EXPECT_EQ(quint8(header[9]), 2); // colour type RGB
    EXPECT_EQ(quint8(header[12]), 0); // not interlaced

    const QByteArray stream = chunkData(png, "IDAT");
    ASSERT_GE(stream.size(), 2);
    EXPECT_EQ(quint8(stream[0]) & 0x0f, 8); // deflate
    EXPECT_EQ(quint8(stream[1]) >> 6, 2); // FLEVEL 2: the default level, 6
    std::vector<uchar> raw(size_t(23) * (1 + 37 * 3));
    uLongf rawSize = uLongf(raw.size());
    ASSERT_EQ(
        uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(stream.constData()), uLong(stream.size())),
        Z_OK);
    ASSERT_EQ(rawSize, raw.size());
    for (int y = 0; y < 23; ++y)
        EXPECT_EQ(raw[size_t(y) * (1 + 37 * 3)], 4) << "row " << y << " is not Paeth-filtered";

    const QImage back = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB888);
    EXPECT_EQ(back, image);
}

TEST(PngTest, RectifyAndScanGivesAPngOrTheBytesUnchanged)
{
    const QByteArray photo = encoded(filled(120, 90, 200));
    for (int mode = 0; mode < kScanModeCount; ++mode) {
        const QByteArray png = rectifyAndScanRaw({ photo, kDefaultCorners, mode });
        const QImage page = QImage::fromData(png, "PNG");
        EXPECT_EQ(page.size(), QSize(96, 72)) << mode;
    }
    const QByteArray notAnImage("%PDF-1.7 not an image");
    EXPECT_EQ(rectifyAndScanRaw({ notAnImage, kDefaultCorners, 0 }), notAnImage);
}

TEST(PickedImageTest, WideImagesShrinkToTheLimitUpright)
{
    const QByteArray wide = encoded(filled(3000, 100, 128), "jpeg");
    const QImage shrunk = decodeUpright(limitPickedImage(wide));
    EXPECT_EQ(shrunk.size(), QSize(2400, 80));
    const QByteArray narrow = encoded(filled(2400, 100, 128), "jpeg");
    EXPECT_EQ(limitPickedImage(narrow), narrow);
    // Stored 3000 x 100 and turned upright: 100 wide, so nothing shrinks and the orientation stays.
    const QByteArray turned = test::turnedJpeg(filled(3000, 100, 128));
    EXPECT_EQ(limitPickedImage(turned), turned);
}

// --- photos of any size and of every offered format ------------------------------------------

struct SizedPhoto {
    const char* name;
    QByteArray bytes;
    QSize upright; // as decoded for the scan
    bool turned; // stored on its side, shown upright
};

// Decoded whole, the first three exceed Qt's decode limit of 128 MB (four bytes a pixel); the
// long receipt is narrow enough for the picker's width and still too many pixels.
std::vector<SizedPhoto> photosOfEverySize()
{
    for (const char* format : { "webp", "tiff" })
        EXPECT_TRUE(QImageReader::supportedImageFormats().contains(format))
            << "no " << format << " decoder installed (Debian's Qt image format plug-ins)";
    return {
        { "48 MP JPEG", test::encodedAs(test::sheetOnDesk({ 8000, 6000 }), "jpeg"), { 2400, 1800 }, false },
        { "35 MP PNG", test::encodedAs(test::sheetOnDesk({ 5000, 7000 }), "png"), { 2400, 3360 }, false },
        { "48 MP JPEG on its side", test::turnedJpeg(test::sheetOnDesk({ 8000, 6000 })), { 2400, 3200 }, true },
        { "36 MP receipt PNG", test::encodedAs(test::sheetOnDesk({ 1000, 36000 }), "png"), { 682, 24576 }, false },
        { "WebP", test::encodedAs(test::sheetOnDesk({ 1600, 1200 }), "webp"), { 1600, 1200 }, false },
        { "TIFF", test::encodedAs(test::sheetOnDesk({ 1200, 1600 }), "tiff"), { 1200, 1600 }, false },
    };
}

TEST(LargePhotoTest, EveryPhotoDecodesStraightToTheWorkingSizeUpright)
{
    for (const SizedPhoto& photo : photosOfEverySize()) {
        SCOPED_TRACE(photo.name);
        ASSERT_FALSE(photo.bytes.isEmpty());
        const QImage shown = decodeUpright(photo.bytes);
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(shown.format(), QImage::Format_RGB888);
        // The shape is kept within a pixel of rounding.
        EXPECT_NEAR(shown.width(), photo.upright.width(), 1);
        EXPECT_NEAR(shown.height(), photo.upright.height(), 1);
        EXPECT_LE(qint64(shown.width()) * shown.height() * 4, 64LL * 1024 * 1024);

        // The sheet stands where the upright photo has it: found by detection on the same decode.
        const std::optional<Corners> corners = detectDocumentCornersRaw(photo.bytes);
        ASSERT_TRUE(corners.has_value());
        const double left = photo.turned ? 0.2 : 0.25;
        const double top = photo.turned ? 0.25 : 0.2;
        // Within a pixel and a half of the grey copy detection works on.
        const QSize working = workingSize(shown.width(), shown.height());
        const double dx = std::max(0.01, 1.5 / working.width());
        const double dy = std::max(0.01, 1.5 / working.height());
        EXPECT_NEAR((*corners)[0], left, dx);
        EXPECT_NEAR((*corners)[1], top, dy);
        EXPECT_NEAR((*corners)[4], 1 - left, dx);
        EXPECT_NEAR((*corners)[5], 1 - top, dy);

        // The picker hands over what the scan screen shows, and Save straightens it.
        const std::optional<QByteArray> picked = pickedImageFrom(photo.bytes);
        ASSERT_TRUE(picked.has_value());
        EXPECT_EQ(decodeUpright(*picked).size(), shown.size());
        const QImage page
            = QImage::fromData(rectifyAndScanRaw({ *picked, *corners, int(ScanMode::blackWhite) }), "PNG");
        ASSERT_FALSE(page.isNull());
        EXPECT_LE(std::max(page.width(), page.height()), 1600);
    }
}

TEST(LargePhotoTest, DetectionFromTheBytesFindsWhatTheUprightImageGives)
{
    // A sheet light by its red alone on a desk that is bluer: read with red and blue swapped the
    // two are about as light and the sheet is no longer found where it is.
    QImage sheet(1200, 1600, QImage::Format_RGB888);
    sheet.fill(QColor(20, 60, 110));
    QPainter painter(&sheet);
    painter.fillRect(QRect(300, 320, 600, 960), QColor(250, 60, 20));
    painter.end();
    const std::vector<std::pair<const char*, QByteArray>> photos {
        { "colour JPEG", encoded(sheet, "jpeg") },
        { "colour JPEG on its side", test::turnedJpeg(sheet) },
        { "grey JPEG", encoded(sheet.convertToFormat(QImage::Format_Grayscale8), "jpeg") },
        { "PNG", encoded(sheet, "png") },
        { "PNG with alpha", encoded(sheet.convertToFormat(QImage::Format_ARGB32), "png") },
    };
    for (const auto& [name, bytes] : photos) {
        SCOPED_TRACE(name);
        const std::optional<Corners> expected = detectCorners(decodeUpright(bytes));
        ASSERT_TRUE(expected.has_value());
        EXPECT_EQ(detectDocumentCornersRaw(bytes), expected);
    }
    // The red sheet in colour: found at its place.
    const std::optional<Corners> corners = detectDocumentCornersRaw(photos[0].second);
    ASSERT_TRUE(corners.has_value());
    EXPECT_NEAR((*corners)[0], 0.25, 0.01);
    EXPECT_NEAR((*corners)[1], 0.2, 0.01);
    EXPECT_NEAR((*corners)[4], 0.75, 0.01);
    EXPECT_NEAR((*corners)[5], 0.8, 0.01);
}

TEST(LargePhotoTest, SmallPhotosAreHandedOverAsPicked)
{
    const QByteArray webp = test::encodedAs(test::sheetOnDesk({ 800, 600 }), "webp");
    ASSERT_FALSE(webp.isEmpty());
    EXPECT_EQ(pickedImageFrom(webp), webp);
    const QByteArray png = test::encodedAs(test::sheetOnDesk({ 2400, 3000 }), "png");
    EXPECT_EQ(pickedImageFrom(png), png);
}

TEST(LargePhotoTest, DamagedFilesDecodeToNothing)
{
    const QByteArray jpeg = test::encodedAs(test::sheetOnDesk({ 640, 480 }), "jpeg");
    const std::vector<std::pair<const char*, QByteArray>> damaged {
        { "a PNG cut short in its header", test::damagedPng() },
        { "a JPEG whose header is overwritten", jpeg.left(2) + QByteArray(400, '\x5a') },
        { "a text file", QByteArray("بيان بالمستندات\n") },
        { "an empty file", QByteArray() },
    };
    for (const auto& [name, bytes] : damaged) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(decodeUpright(bytes).isNull());
        EXPECT_EQ(pickedImageFrom(bytes), std::nullopt);
        EXPECT_EQ(limitPickedImage(bytes), bytes);
    }
}

} // namespace
} // namespace bervasto::scan
