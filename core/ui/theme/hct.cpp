/*
 * Converts between 8-bit sRGB and hue, chroma and tone. hctOf takes a colour through linear light,
 * XYZ and the CAM16 cone responses to get hue and chroma, and takes tone as L* of the XYZ
 * luminance. argbOf goes the other way by searching: for a hue and chroma it bisects on CAM16
 * lightness J until the luminance matches the tone. When that colour falls outside sRGB, it
 * bisects on chroma for the largest that fits. Both directions share one set of viewing-condition
 * constants, built on first use by viewing(). All XYZ here is on the scale where the white's Y is
 * 100.
 */
#include "core/ui/theme/hct.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace bervasto {
namespace {

constexpr double kPi = 3.14159265358979323846;

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

Vec3 operator*(const Mat3& m, const Vec3& v)
{
    return { m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
        m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2] };
}

// Adjugate over determinant: r[i][j] takes the cofactor of (j, i), so the transpose is built in.
// It is called only for the two constant matrices, once each when the viewing conditions are
// built.
Mat3 inverse(const Mat3& m)
{
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1])
        - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    Mat3 r {};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Cofactor of (j, i), from the rows and columns other than j and i.
            const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
            r[i][j] = (m[r0][c0] * m[r1][c1] - m[r0][c1] * m[r1][c0]) / det;
        }
    }
    return r;
}

// Linear sRGB (0..1) to CIE XYZ with the white's Y at 100: the sRGB primaries with the standard's
// luminance coefficients, rows summing to the D65 white.
constexpr Mat3 kRgbToXyz { { { 41.233895, 35.762064, 18.051042 }, { 21.26, 71.52, 7.22 },
    { 1.932141, 11.916382, 95.034478 } } };
constexpr Vec3 kWhite { 95.047, 100.0, 108.883 };

// CAM16's cone space.
constexpr Mat3 kXyzToCam16 { { { 0.401288, 0.650173, -0.051461 }, { -0.250268, 1.204414, 0.045854 },
    { -0.002079, 0.048952, 0.953127 } } };

// Inverse of lstarFromY on the same 0..100 Y scale, with the linear segment below the cube
// threshold 216/24389. Example: L* 50 gives ft 0.5690 and cubed 0.1842, so Y is 18.42.
double yFromLstar(double lstar)
{
    const double ft = (lstar + 16.0) / 116.0;
    const double cubed = ft * ft * ft;
    return 100.0 * (cubed > 216.0 / 24389.0 ? cubed : lstar * 27.0 / 24389.0);
}

double lstarFromY(double y)
{
    const double t = y / 100.0;
    // On the 0..100 scale, Y 100 gives 116 - 16 = 100 and Y 0 gives 0.
    return t > 216.0 / 24389.0 ? 116.0 * std::cbrt(t) - 16.0 : t * 24389.0 / 27.0;
}

double linearized(quint32 channel)
{
    const double c = channel / 255.0;
    // The sRGB transfer curve: channel 255 maps to 1.0 and 0 to 0.0.
    return c <= 0.040449936 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

quint32 delinearized(double linear)
{
    const double c = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
    // Clamping keeps linear values slightly outside 0..1 inside one byte, so the shifts in
    // argbOfLinear cannot spill into the next channel.
    return quint32(std::lround(std::clamp(c * 255.0, 0.0, 255.0)));
}

quint32 argbOfLinear(const Vec3& rgb)
{
    // The alpha byte is always 0xFF.
    return 0xFF000000u | (delinearized(rgb[0]) << 16) | (delinearized(rgb[1]) << 8) | delinearized(rgb[2]);
}

// The viewing conditions' constants.
struct Viewing {
    Mat3 xyzToRgb;
    Mat3 cam16ToXyz;
    Vec3 rgbD;
    double n, aw, nbb, ncb, c, nc, fl, flRoot, z;

    // Order matters here: fl and rgbD must be set before compress is called for the white's
    // responses. With these inputs, L* 50 gives a background Y of 18.42, an adapting luminance of
    // about 11.73, n of 0.184 and z of about 1.909.
    Viewing()
    {
        xyzToRgb = inverse(kRgbToXyz);
        cam16ToXyz = inverse(kXyzToCam16);
        const double adaptingLuminance = 200.0 / kPi * yFromLstar(50.0) / 100.0;
        const double backgroundY = yFromLstar(50.0);
        const double surround = 2.0; // average
        const double f = 0.8 + surround / 10.0;
        // With surround 2, f is 1.0, so c comes out as 0.69 and nc as 1.0.
        c = f >= 0.9 ? 0.59 + (0.69 - 0.59) * ((f - 0.9) * 10.0) : 0.525 + (0.59 - 0.525) * ((f - 0.8) * 10.0);
        nc = f;
        // The degree of adaptation, clamped to 0..1. rgbD then scales each cone response so that,
        // under full adaptation, the white's responses become 100.
        const double d = std::clamp(f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0)), 0.0, 1.0);
        const Vec3 rgbW = kXyzToCam16 * kWhite;
        for (int i = 0; i < 3; ++i)
            rgbD[i] = d * (100.0 / rgbW[i]) + 1.0 - d;
        const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
        const double k4 = k * k * k * k;
        const double k4f = 1.0 - k4;
        fl = k4 * adaptingLuminance + 0.1 * k4f * k4f * std::cbrt(5.0 * adaptingLuminance);
        flRoot = std::pow(fl, 0.25);
        n = backgroundY / kWhite[1];
        z = 1.48 + std::sqrt(n);
        nbb = 0.725 / std::pow(n, 0.2);
        ncb = nbb;
        Vec3 whiteA {};
        for (int i = 0; i < 3; ++i)
            whiteA[i] = compress(rgbD[i] * rgbW[i]);
        // The white's achromatic response; hctOf divides by it, so J is 100 for the white.
        aw = (2.0 * whiteA[0] + whiteA[1] + 0.05 * whiteA[2]) * nbb;
    }

    // The post-adaptation non-linear response, without CAM16's 0.1 offset (it cancels out of every
    // quantity used here).
    double compress(double adapted) const
    {
        const double p = std::pow(fl * std::abs(adapted) / 100.0, 0.42);
        return std::copysign(400.0 * p / (p + 27.13), adapted);
    }

    double expand(double response) const
    {
        const double a = std::abs(response);
        // compress never reaches 400, so a response of 400 or more has no finite adapted value. It
        // maps to signed infinity, which the searches then treat as too bright or out of gamut.
        if (a >= 400.0)
            return std::copysign(INFINITY, response);
        return std::copysign(100.0 / fl * std::pow(27.13 * a / (400.0 - a), 1.0 / 0.42), response);
    }

    double chromaFactor() const { return std::pow(1.64 - std::pow(0.29, n), 0.73); }

    static double eccentricity(double hueRadians) { return 0.25 * (std::cos(hueRadians + 2.0) + 3.8); }
};

const Viewing& viewing()
{
    // Built once, on the first call; function-local statics are initialised thread-safely.
    static const Viewing v;
    return v;
}

// CAM16 lightness J, chroma and hue to linear sRGB.
Vec3 linearRgbOf(double j, double chroma, double hueDegrees)
{
    const Viewing& v = viewing();
    // alpha is chroma over sqrt(J/100). A J of 0 or below gives 0, so the division is never by
    // zero.
    const double alpha = j <= 0.0 ? 0.0 : chroma / std::sqrt(j / 100.0);
    const double t = std::pow(alpha / v.chromaFactor(), 1.0 / 0.9);
    const double h = hueDegrees * kPi / 180.0;
    const double p1 = Viewing::eccentricity(h) * (50000.0 / 13.0) * v.nc * v.ncb;
    const double p2 = v.aw * std::pow(j / 100.0, 1.0 / (v.c * v.z)) / v.nbb;
    const double hSin = std::sin(h), hCos = std::cos(h);
    const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hCos + 108.0 * t * hSin);
    const double a = gamma * hCos, b = gamma * hSin;
    // The inverse of hctOf's step from the three responses to a, b and the achromatic response.
    const Vec3 response { (460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0, (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0,
        (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0 };
    Vec3 cone {};
    for (int i = 0; i < 3; ++i)
        cone[i] = v.expand(response[i]) / v.rgbD[i];
    const Vec3 xyz = v.cam16ToXyz * cone;
    return v.xyzToRgb * xyz;
}

double yOf(const Vec3& linearRgb)
{
    // The Y row of kRgbToXyz. Its coefficients sum to 100, so a grey of linear value g has Y 100g.
    return kRgbToXyz[1][0] * linearRgb[0] + kRgbToXyz[1][1] * linearRgb[1] + kRgbToXyz[1][2] * linearRgb[2];
}

bool inGamut(const Vec3& rgb)
{
    constexpr double slack = 1e-12;
    for (const double c : rgb) {
        // Negated so that NaN fails both comparisons and counts as out of gamut. The slack absorbs
        // rounding error at the gamut's faces.
        if (!(c >= -slack && c <= 1.0 + slack))
            return false;
    }
    return true;
}

// The colour of that CAM16 hue and chroma whose luminance is y: J found by bisection (luminance
// grows with J at a fixed hue and chroma).
Vec3 atLuminance(double hue, double chroma, double y)
{
    double low = 0.0, high = 100.0;
    // Raises the upper bound by half each time until it reaches y or passes 1000: 100, 150, 225,
    // 337.5, 506.25, 759.4, 1139.
    while (yOf(linearRgbOf(high, chroma, hue)) < y && high < 1000.0)
        high *= 1.5;
    for (int i = 0; i < 80 && high - low > 1e-13; ++i) {
        const double mid = (low + high) / 2.0;
        const double found = yOf(linearRgbOf(mid, chroma, hue));
        // A NaN, as from infinite responses, counts as too bright, so the search moves down.
        if (std::isnan(found) || found > y)
            high = mid;
        else
            low = mid;
    }
    return linearRgbOf((low + high) / 2.0, chroma, hue);
}

} // namespace

Hct hctOf(quint32 argb)
{
    const Viewing& v = viewing();
    // Only the low 24 bits are read, so the alpha byte has no effect.
    const Vec3 xyz
        = kRgbToXyz * Vec3 { linearized((argb >> 16) & 0xFF), linearized((argb >> 8) & 0xFF), linearized(argb & 0xFF) };
    const Vec3 cone = kXyzToCam16 * xyz;
    Vec3 response {};
    for (int i = 0; i < 3; ++i)
        response[i] = v.compress(v.rgbD[i] * cone[i]);
    const double a = (11.0 * response[0] - 12.0 * response[1] + response[2]) / 11.0;
    const double b = (response[0] + response[1] - 2.0 * response[2]) / 9.0;
    const double u = (20.0 * response[0] + 20.0 * response[1] + 21.0 * response[2]) / 20.0;
    const double achromatic = (2.0 * response[0] + response[1] + 0.05 * response[2]) * v.nbb;
    // atan2 gives -180..180 degrees, so -30 becomes 330. A tiny negative angle plus 360 can round
    // to exactly 360, which the second check catches.
    double hue = std::atan2(b, a) * 180.0 / kPi;
    if (hue < 0.0)
        hue += 360.0;
    if (hue >= 360.0)
        hue -= 360.0;
    const double j = 100.0 * std::pow(achromatic / v.aw, v.c * v.z);
    const double p1 = 50000.0 / 13.0 * Viewing::eccentricity(hue * kPi / 180.0) * v.nc * v.ncb;
    const double t = p1 * std::hypot(a, b) / (u + 0.305);
    const double chroma = std::pow(t, 0.9) * v.chromaFactor() * std::sqrt(j / 100.0);
    // Tone is L* of the XYZ luminance, not CAM16's J.
    return { hue, chroma, lstarFromY(xyz[1]) };
}

quint32 argbOf(double hue, double chroma, double tone)
{
    // Brings the hue into [0, 360): -30 becomes 330 and 720 becomes 0.
    hue = std::fmod(hue, 360.0);
    if (hue < 0.0)
        hue += 360.0;
    // y is on the 0..1 scale so it can serve as the grey's linear channels; atLuminance takes it
    // times 100.
    const double y = yFromLstar(std::clamp(tone, 0.0, 100.0)) / 100.0;
    const Vec3 grey { y, y, y };
    // Near-zero chroma and the two ends of the tone range return the grey directly. A tone above
    // 100 gives white, and a negative tone gives black, because of the clamp above.
    if (chroma < 1e-4 || tone < 1e-4 || tone > 100.0 - 1e-4)
        return argbOfLinear(grey);
    const Vec3 asked = atLuminance(hue, chroma, y * 100.0);
    if (inGamut(asked))
        return argbOfLinear(asked);
    // Out of gamut: the most chroma that stays inside, by bisection from grey.
    double low = 0.0, high = chroma;
    Vec3 best = grey;
    // best starts as the grey, so the grey is returned if no tried chroma fits. Each in-gamut
    // midpoint raises low and replaces best.
    for (int i = 0; i < 60 && high - low > 1e-10; ++i) {
        const double mid = (low + high) / 2.0;
        const Vec3 rgb = atLuminance(hue, mid, y * 100.0);
        if (inGamut(rgb)) {
            low = mid;
            best = rgb;
        } else {
            high = mid;
        }
    }
    return argbOfLinear(best);
}

} // namespace bervasto
