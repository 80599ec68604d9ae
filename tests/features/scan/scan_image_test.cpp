// Corner detection, rectification, the filters and the PNG, on small images painted here.

#include "features/documents/scan/scan_image.h"

#include "features/scan/photo_files.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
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
