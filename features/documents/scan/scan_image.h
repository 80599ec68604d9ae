#pragma once

// Scanning a photographed page: finding its corners, straightening the quadrilateral into a
// rectangle, the four filters and the PNG written from the result. Plain loops over decoded 8-bit
// pixels; every function is pure and safe to run on any thread with its own copies.

#include <QByteArray>
#include <QImage>
#include <QList>

#include <array>
#include <cstdint>
#include <optional>

namespace bervasto::scan {

// Corners top-left, top-right, bottom-right, bottom-left, each x then y, as fractions of the
// upright image's width and height.
using Corners = std::array<double, 8>;

// The frame a scan starts with before any detection.
inline constexpr Corners kDefaultCorners { 0.1, 0.1, 0.9, 0.1, 0.9, 0.9, 0.1, 0.9 };

enum class ScanMode { blackWhite, highContrast, grayscale, color };
inline constexpr int kScanModeCount = 4;

// The picked image, the corners and the chosen filter, as sent to the worker.
struct RectifyRequest {
    QByteArray imageBytes;
    Corners corners {};
    int modeIndex = 0;
};

// The widest photo the scan works on: what the image picker hands over.
inline constexpr int kPickedMaxWidth = 2400;

// The one decoder of scans (detection, rectification and display): format by content, EXIF
// orientation applied, 8-bit RGB whatever the stored depth. A photo wider than maxWidth, or one
// whose pixels would not fit well inside Qt's decode limit, is decoded straight to a smaller size
// of the same shape, so a photo of any size opens. Null when nothing decodes the bytes.
QImage decodeUpright(const QByteArray& bytes, int maxWidth = kPickedMaxWidth);

// The grey level of a pixel by the BT.601 weights, in integers: (299 R + 587 G + 114 B) / 1000.
inline int greyOf(int r, int g, int b)
{
    return (299 * r + 587 * g + 114 * b) / 1000;
}

// x / y rounded to the nearest whole number, halves away from zero; x >= 0, y > 0.
inline std::int64_t roundedQuotient(std::int64_t x, std::int64_t y)
{
    return (2 * x + y) / (2 * y);
}

// The threshold splitting a 256-bin histogram of n pixels into dark and light (Otsu's method): the
// first level with the greatest between-class variance; 127 when no level splits it.
int otsuThreshold(const std::array<std::int64_t, 256>& histogram, std::int64_t n);

// The area of the quadrilateral (x1, y1) .. (x4, y4), whatever its winding.
double quadArea(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4);

// The size of the grey copy detection works on: the image itself up to 480 pixels on its longer
// side, else shrunk to 480 there (never below one pixel).
QSize workingSize(int width, int height);

// The page's corners in an upright image, or nothing when no credible page stands out (too
// little light, no dark background, or light that spans too small an area).
std::optional<Corners> detectCorners(const QImage& upright);

// detectDocumentCornersRaw: decodes the bytes and detects; nothing for bytes that are no image.
std::optional<Corners> detectDocumentCornersRaw(const QByteArray& bytes);

// The size of the straightened page for corners in pixels: the mean side lengths, at least 8,
// then capped at 1600 on the longer side, rounded; never below one pixel.
QSize rectifiedSize(const std::array<double, 8>& pixelCorners);

// The quadrilateral straightened into an upright 8-bit RGB image: the corners are blended
// bilinearly across the output and the source sampled bilinearly, clamped to the image.
QImage rectify(const QImage& upright, const Corners& corners);

// The filter applied: every mode but color gives a new image, color the image itself.
QImage applyScanToImage(const QImage& image, ScanMode mode);

// The half width of binarize's window for an image `width` pixels wide: the window is a twelfth
// of the width, 8 to 80 pixels, and sets both directions.
int binarizeHalf(int width);

// A grey image made black and white against the mean of the window around each pixel.
QImage binarize(const QImage& grey);

// 8-bit RGB PNG, deflate level 6, every row Paeth-filtered. Throws ScanException on failure.
QByteArray encodePng(const QImage& image);

// The picked photo as the image picker hands it over: at most maxWidth pixels wide, upright and
// re-encoded as JPEG of that quality when it had to shrink; otherwise the bytes unchanged.
// Nothing when the bytes do not decode.
std::optional<QByteArray> pickedImageFrom(const QByteArray& bytes, int maxWidth = kPickedMaxWidth, int quality = 85);

// pickedImageFrom, with the bytes unchanged when they do not decode.
QByteArray limitPickedImage(const QByteArray& bytes, int maxWidth = kPickedMaxWidth, int quality = 85);

// rectifyAndScanRaw: the PNG of the straightened, filtered page; the bytes unchanged when they are
// no image. A mode index outside the four modes counts as color.
QByteArray rectifyAndScanRaw(const RectifyRequest& request);

} // namespace bervasto::scan
