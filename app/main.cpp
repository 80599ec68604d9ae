// The application module's entry point, called by the engine once its view exists.

#include "app/startup/application.h"
#include "app/startup/quiet_messages.h"
#include "bervasto/module.h"
#include "core/l10n/app_localizations.h"
#include "core/platform/app_messenger.h"
#include "core/ui/logo/logo_painter.h"
#include "core/ui/module_setup.h"

#include <QGuiApplication>
#include <QIcon>
#include <QLocale>
#include <QPixmap>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickView>

#include <cstdio>

BERVASTO_MODULE_ENTRY
{
    // The Linux host has put it in place before Qt started; a host that has not gets it here.
    bervasto::installQuietMessageHandler();
    bervasto::platform::setAppMessenger(&context.messenger());
    // The program's fonts are loaded by start-up, while the root's QML compiles.
    // Arabic only, whatever the system's own language; numbers are formatted by our own formats.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    // Without them Qt's own texts (file dialogs, context menus) would show in English.
    bervasto::installToolkitTranslations();
    context.view()->engine()->setUiLanguage(QStringLiteral("ar"));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    bervasto::setUpUiModule(*context.view()->engine());
    context.view()->setResizeMode(QQuickView::SizeRootObjectToView);
    // The window keeps the host's title, "bervasto"; its icon is the logo, and the desktop file
    // installed beside the program names it, so a menu and the task bar show the same.
    QIcon icon;
    for (const int size : { 16, 24, 32, 48, 64, 128, 256 })
        icon.addPixmap(QPixmap::fromImage(bervasto::logoImage(size)));
    QGuiApplication::setWindowIcon(icon);
    QGuiApplication::setDesktopFileName(QStringLiteral("bervasto"));

    auto* application = new bervasto::Application(context);
    application->start();
    return 0;
}
