#pragma once

// At global scope in a source of a QML module's static library: declares the module's generated
// registration and takes its address in a kept variable, so the linker keeps the registration
// (nothing else names it) whenever that source is linked in.
#define BERVASTO_KEEP_QML_MODULE(uri)                                                                                  \
    void qml_register_types_##uri();                                                                                   \
    [[gnu::used]] static void (*const volatile bervastoKeep_##uri)() = &qml_register_types_##uri
