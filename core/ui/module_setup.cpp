#include "core/ui/module_setup.h"

#include "core/util/errors.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlEngine>

extern void qml_register_types_Bervasto_Ui();

namespace bervasto {

void setUpUiModule(QQmlEngine& engine)
{
    // The module registers itself when first imported; taking the address keeps its registration
    // linked in from the static library.
    static void (*const volatile keepRegistration)() = &qml_register_types_Bervasto_Ui;
    (void)keepRegistration;
    engine.addImportPath(QStringLiteral("qrc:/"));
}

void loadAppFonts(const QString& assetDirectory)
{
    const QDir dir(assetDirectory);
    for (const char* name : { "fonts/Cairo.ttf", "fonts/MaterialSymbolsOutlined.ttf" }) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        if (QFontDatabase::addApplicationFont(path) < 0)
            throw AppException(QStringLiteral("Cannot load the font ") + path);
    }
    QFont font(QStringLiteral("Cairo"));
    QGuiApplication::setFont(font);
}

} // namespace bervasto
