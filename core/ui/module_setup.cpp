/*
 * Prepares the user interface side of the program. setUpUiModule adds the resource import path and
 * installs the accessibility readings. loadAppFonts registers the bundled fonts and records their
 * folder, which appFontBytes reads from later, so loadAppFonts must run first or appFontBytes
 * throws.
 */
#include "core/ui/module_setup.h"

#include "bervasto/base/errors.h"
#include "core/ui/keep_qml_module.h"
#include "core/ui/password_accessibility.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlEngine>

BERVASTO_KEEP_QML_MODULE(Bervasto_Ui);

namespace bervasto {

void setUpUiModule(QQmlEngine& engine)
{
    // The module registers itself when first imported; taking the address keeps its registration
    // linked in from the static library.
    engine.addImportPath(QStringLiteral("qrc:/"));
    installPasswordFieldAccessibility();
}

namespace {

QString& fontFolder()
{
    // A function-local static shared by both font functions; it stays empty until loadAppFonts
    // runs.
    static QString folder;
    return folder;
}

} // namespace

void loadAppFonts(const QString& assetDirectory)
{
    const QDir dir(assetDirectory);
    fontFolder() = dir.filePath(QStringLiteral("fonts"));
    for (const char* name :
        { "fonts/Cairo.ttf", "fonts/MaterialSymbolsOutlined.ttf", "fonts/MaterialSymbolsOutlinedFilled.ttf" }) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        // addApplicationFont returns -1 for a file it cannot load, and the first such failure ends
        // the loop with an exception.
        if (QFontDatabase::addApplicationFont(path) < 0)
            throw AppException(QStringLiteral("Cannot load the font ") + path);
    }
    // The font is selected by family name, which relies on Cairo.ttf registering the family
    // "Cairo".
    QFont font(QStringLiteral("Cairo"));
    QGuiApplication::setFont(font);
}

QByteArray appFontBytes()
{
    if (fontFolder().isEmpty())
        throw AppException(QStringLiteral("The program's fonts are not loaded"));
    // Each call reads the file again, the same Cairo.ttf that loadAppFonts registered.
    QFile file(QDir(fontFolder()).filePath(QStringLiteral("Cairo.ttf")));
    if (!file.open(QIODevice::ReadOnly))
        throw AppException(QStringLiteral("Cannot read the font ") + file.fileName());
    return file.readAll();
}

} // namespace bervasto
