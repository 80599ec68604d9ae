#pragma once

// Fonts and style once per Qt Quick test program, as the program sets them.

#include "core/ui/module_setup.h"

#include <QQuickStyle>
#include <QString>

namespace bervasto::test {

// Needs BERVASTO_ASSETS_DIR, the build tree's asset folder.
inline void setUpQuickTestApplication()
{
    loadAppFonts(QStringLiteral(BERVASTO_ASSETS_DIR));
    QQuickStyle::setStyle(QStringLiteral("Material"));
}

} // namespace bervasto::test
