#pragma once

#include "core/di/container.h"

namespace bervasto {

// System, light or dark. In memory only: every run starts with the system's.
enum class ThemeMode { system, light, dark };

class ThemeModeController : public bervasto::di::Notifier<ThemeMode> {
public:
    ThemeMode build(di::Ref) override { return ThemeMode::system; }
    void set(ThemeMode mode) { setState(mode); }
    // From QML: 0 system, 1 light, 2 dark; anything else is ignored.
    void setIndex(int index)
    {
        if (index >= 0 && index <= 2)
            set(static_cast<ThemeMode>(index));
    }
    static auto operations() { return std::tuple { di::op("set", &ThemeModeController::setIndex) }; }
};

extern const di::NotifierProvider<ThemeModeController> themeModeProvider;

} // namespace bervasto
