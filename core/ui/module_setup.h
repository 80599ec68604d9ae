#pragma once

#include <QByteArray>
#include <QString>

class QQmlEngine;

namespace bervasto {

// Makes the Bervasto.Ui module importable in an engine: registers its types and adds the import
// path of the compiled-in resources.
void setUpUiModule(QQmlEngine& engine);

// Loads the program's fonts from the asset folder ("fonts/Cairo.ttf" and the symbols font below
// it) and makes Cairo the application font. Throws AppException when a font cannot be loaded.
void loadAppFonts(const QString& assetDirectory);

// The bytes of the Cairo font from the folder loadAppFonts was given, for the printed documents.
// Throws AppException when they cannot be read.
QByteArray appFontBytes();

} // namespace bervasto
