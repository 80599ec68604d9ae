#pragma once

// What the engine offers the application module. The module is a shared library that exports the
// entry point declared with BERVASTO_MODULE_ENTRY; the engine calls it once, on the UI thread,
// right after creating the view, before its event loop runs.
//
//     BERVASTO_MODULE_ENTRY
//     {
//         context.view()->setSource(QUrl(u"qrc:/Bervasto/App/Main.qml"_qs));
//         return 0;
//     }
//
// A non-zero result fails the creation of the view controller (the host then ends with code 1).

#include "bervasto/channels/binary_messenger.h"

#include <QObject>
#include <QQuickView>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace bervasto::engine {

class ModuleContext {
public:
    // The entry-point arguments of the project, in order.
    virtual QStringList arguments() const = 0;

    // The absolute asset folder.
    virtual QString assetFolder() const = 0;
    // The file of an asset key such as "assets/fonts/Cairo.ttf"; empty for a key that is absolute or
    // leaves the asset folder. QML may also name assets as "asset:/assets/fonts/Cairo.ttf".
    virtual QString assetPath(const QString& key) const = 0;

    // The engine's view: its QML engine, its root item and its window. The engine owns it.
    virtual QQuickView* view() const = 0;

    // The module's side of the named channels to the plug-ins.
    virtual channels::BinaryMessenger& messenger() const = 0;

    // Destroyed when the engine shuts down, after the view and before the plug-ins and the
    // application object: parent the module's long-lived objects to it.
    virtual QObject* scope() const = 0;

    // Ends the event loop with this exit code.
    virtual void exit(int code) const = 0;

protected:
    ~ModuleContext() = default;
};

using ModuleEntry = int (*)(ModuleContext& context);

} // namespace bervasto::engine

// The default entry point's symbol; the number is the version of this interface.
#define BERVASTO_MODULE_ENTRY_NAME "bervasto_module_main_v1"

#if defined(_WIN32)
#define BERVASTO_MODULE_EXPORT __declspec(dllexport)
#else
#define BERVASTO_MODULE_EXPORT __attribute__((visibility("default")))
#endif

#define BERVASTO_MODULE_ENTRY                                                                                          \
    extern "C" BERVASTO_MODULE_EXPORT int bervasto_module_main_v1(                                                     \
        ::bervasto::engine::ModuleContext& context);                                                                   \
    extern "C" int bervasto_module_main_v1(::bervasto::engine::ModuleContext& context)
