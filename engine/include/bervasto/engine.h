/* The embedding interface of the Bervasto UI engine: what a host executable asks of the engine.
 * Plain C, so any host can use it. All functions run on the host's main thread, which is also the
 * engine's UI thread. Texts are UTF-8. Sizes and positions are physical pixels. */
#ifndef BERVASTO_ENGINE_H
#define BERVASTO_ENGINE_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(BERVASTO_ENGINE_BUILDING)
#define BERVASTO_ENGINE_EXPORT __declspec(dllexport)
#else
#define BERVASTO_ENGINE_EXPORT __declspec(dllimport)
#endif
#else
#define BERVASTO_ENGINE_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct BvEngine* BvEngineRef;
typedef struct BvViewController* BvViewControllerRef;
typedef struct BvView* BvViewRef;
typedef struct BvPluginRegistrar* BvPluginRegistrarRef;
typedef struct BvMessenger* BvMessengerRef;
typedef struct BvMessageResponseHandle BvMessageResponseHandle;

/* The project an engine is started from. Relative paths are taken from the executable's folder. */
typedef struct {
    /* The asset folder the module's assets are served from. */
    const char* assets_path;
    /* The ICU data file. Optional: the engine uses the system's ICU data when it is absent. */
    const char* icu_data_path;
    /* The compiled application module (a shared library). */
    const char* module_path;
    /* The name of the module's entry point; NULL for the default one. */
    const char* entrypoint;
    /* Arguments handed to the entry point. */
    int entrypoint_argc;
    const char** entrypoint_argv;
} BvEngineProperties;

/* Engine ------------------------------------------------------------------------------------- */

/* Creates an engine (and the process's application object) from a project, or NULL with a
 * message on standard error. Nothing of the module runs yet. */
BERVASTO_ENGINE_EXPORT BvEngineRef bv_engine_create(const BvEngineProperties* properties);

/* Destroys an engine that no view controller owns. Returns false for NULL. */
BERVASTO_ENGINE_EXPORT bool bv_engine_destroy(BvEngineRef engine);

/* The registrar for a plug-in, by the plug-in's registration name; the same registrar for the
 * same name. Requests are remembered in order. */
BERVASTO_ENGINE_EXPORT BvPluginRegistrarRef bv_engine_get_plugin_registrar(BvEngineRef engine, const char* plugin_name);

/* Runs `callback` once, on the main thread, after the next frame has been drawn. A later call
 * replaces a callback that has not run yet. */
BERVASTO_ENGINE_EXPORT void bv_engine_set_next_frame_callback(
    BvEngineRef engine, void (*callback)(void* user_data), void* user_data);

/* Makes the engine pick up a change of the installed system fonts. */
BERVASTO_ENGINE_EXPORT void bv_engine_reload_system_fonts(BvEngineRef engine);

/* Runs the engine's event loop until the application ends; returns its exit code: 0 after the last
 * window closed, or the code the module asked for. On Windows the host runs the message loop
 * instead, and the engine ends it with PostQuitMessage and that code. */
BERVASTO_ENGINE_EXPORT int bv_engine_run(BvEngineRef engine);

/* View controller ---------------------------------------------------------------------------- */

/* Creates the engine's view of the given size, loads the application module and calls its entry
 * point. Takes ownership of the engine, also when it fails. NULL on failure, with the reason and
 * "Failed to create view controller." on standard error. */
BERVASTO_ENGINE_EXPORT BvViewControllerRef bv_view_controller_create(int width, int height, BvEngineRef engine);

/* Destroys the view, then the engine. */
BERVASTO_ENGINE_EXPORT void bv_view_controller_destroy(BvViewControllerRef controller);

BERVASTO_ENGINE_EXPORT BvEngineRef bv_view_controller_get_engine(BvViewControllerRef controller);
BERVASTO_ENGINE_EXPORT BvViewRef bv_view_controller_get_view(BvViewControllerRef controller);

/* Schedules a new frame even when nothing changed. */
BERVASTO_ENGINE_EXPORT void bv_view_controller_force_redraw(BvViewControllerRef controller);

/* Offers a message of the host's top-level window to the engine. Returns true, with *result set,
 * when the engine consumed it; false when the host should handle it. */
BERVASTO_ENGINE_EXPORT bool bv_view_controller_handle_top_level_window_proc(BvViewControllerRef controller,
    void* window, unsigned message, uintptr_t wparam, intptr_t lparam, intptr_t* result);

/* View ---------------------------------------------------------------------------------------- */

/* The view's native window (a window id of the platform). */
BERVASTO_ENGINE_EXPORT uintptr_t bv_view_get_native_window(BvViewRef view);

/* For hosts without a window system of their own: makes the view a top-level window with this
 * title at this position, mapped so that it can draw but not yet shown to the user. */
BERVASTO_ENGINE_EXPORT void bv_view_open_window(BvViewRef view, const char* title, int x, int y);

/* Shows a window opened with bv_view_open_window in its normal state. */
BERVASTO_ENGINE_EXPORT void bv_view_reveal(BvViewRef view);

/* Plug-in registrar --------------------------------------------------------------------------- */

BERVASTO_ENGINE_EXPORT BvMessengerRef bv_plugin_registrar_get_messenger(BvPluginRegistrarRef registrar);
BERVASTO_ENGINE_EXPORT BvViewRef bv_plugin_registrar_get_view(BvPluginRegistrarRef registrar);

/* Runs `callback` when the engine goes away, before the application object; plug-ins release
 * what they hold there. */
BERVASTO_ENGINE_EXPORT void bv_plugin_registrar_set_destruction_handler(
    BvPluginRegistrarRef registrar, void (*callback)(void* user_data), void* user_data);

/* Messenger: the platform side of the named channels ----------------------------------------- */

typedef struct {
    size_t struct_size;
    const char* channel;
    const uint8_t* message;
    size_t message_size;
    /* Answer with bv_messenger_send_response, exactly once. */
    const BvMessageResponseHandle* response_handle;
} BvPlatformMessage;

typedef void (*BvMessageCallback)(BvMessengerRef messenger, const BvPlatformMessage* message, void* user_data);

/* The answer of a sent message; size 0 means nobody handled it. */
typedef void (*BvBinaryReply)(const uint8_t* reply, size_t reply_size, void* user_data);

/* Sends a message to the module's handler of the channel. Returns false when the messenger is gone. */
BERVASTO_ENGINE_EXPORT bool bv_messenger_send(
    BvMessengerRef messenger, const char* channel, const uint8_t* message, size_t message_size);
BERVASTO_ENGINE_EXPORT bool bv_messenger_send_with_reply(BvMessengerRef messenger, const char* channel,
    const uint8_t* message, size_t message_size, BvBinaryReply reply, void* user_data);

/* Answers a received message. */
BERVASTO_ENGINE_EXPORT void bv_messenger_send_response(
    BvMessengerRef messenger, const BvMessageResponseHandle* handle, const uint8_t* data, size_t data_size);

/* Installs the handler of a channel; NULL removes it. */
BERVASTO_ENGINE_EXPORT void bv_messenger_set_callback(
    BvMessengerRef messenger, const char* channel, BvMessageCallback callback, void* user_data);

/* Process-wide ---------------------------------------------------------------------------------- */

/* The DPI of a monitor (96 is a scale of 1). On Linux `monitor` is a screen number, 0 the primary
 * screen; before an engine exists the answer is 96. On Windows it is an HMONITOR. */
BERVASTO_ENGINE_EXPORT unsigned bv_get_dpi_for_monitor(intptr_t monitor);

/* Brings the engine's output streams in step with reopened standard output and error. */
BERVASTO_ENGINE_EXPORT void bv_resync_output_streams(void);

#ifdef __cplusplus
}
#endif

#endif
