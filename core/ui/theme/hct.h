#pragma once

#include <QtGlobal>

namespace bervasto {

// A colour as hue and chroma of the CAM16 colour appearance model (standard sRGB viewing
// conditions: D65 white, adapting luminance of a mid-grey L* 50 surround, average surround) and
// CIE L* as its tone. Tone alone decides contrast, so tones can be picked by contrast and
// hue/chroma kept across them.
struct Hct {
    double hue = 0; // degrees, [0, 360)
    double chroma = 0;
    double tone = 0; // CIE L*, [0, 100]
};

Hct hctOf(quint32 argb);

// The opaque sRGB colour of that hue and tone with the chroma asked for, or with the most chroma the
// sRGB gamut holds at that hue and tone.
quint32 argbOf(double hue, double chroma, double tone);

} // namespace bervasto
