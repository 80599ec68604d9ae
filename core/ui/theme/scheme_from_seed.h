#pragma once

#include "core/ui/theme/theme.h"

#include <QtGlobal>

namespace bervasto {

// The Material 3 tonal-spot scheme of a seed colour: tonal palettes of the seed's hue (primary at
// chroma 36, secondary 16, tertiary 60 degrees on at 24, neutral 6, neutral variant 8) and a red
// error palette, each role at its fixed tone of the light or the dark scheme.
ColorScheme schemeFromSeed(quint32 argb, bool dark);

} // namespace bervasto
