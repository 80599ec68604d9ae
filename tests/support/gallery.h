#pragma once

#include <functional>
#include <memory>

class QQmlEngine;

namespace bervasto::test {

// Called for each scene's engine before its scene loads; returns what must live as long as it.
using GallerySetUp = std::function<std::shared_ptr<void>(QQmlEngine&)>;

// Renders every Scene*.qml of a folder offscreen, light and dark, to PNG files, so the look can
// be checked by eye: <output>/<scene>-<light|dark>.png. argv: <scene folder> <output folder>.
int runGallery(int argc, char** argv, const char* program, int settleMs, const GallerySetUp& setUp = {});

} // namespace bervasto::test
