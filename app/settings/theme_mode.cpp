#include "app/settings/theme_mode.h"

namespace bervasto {

const di::NotifierProvider<ThemeModeController> themeModeProvider { "themeModeProvider" };

bool isDark(ThemeMode mode, bool systemDark)
{
    switch (mode) {
    case ThemeMode::light: return false;
    case ThemeMode::dark: return true;
    case ThemeMode::system: return systemDark;
    }
    return systemDark;
}

} // namespace bervasto
