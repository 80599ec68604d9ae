/*
 * Defines the one provider that holds the program's ThemeModeController state.
 */
#include "app/settings/theme_mode.h"

namespace bervasto {

const di::NotifierProvider<ThemeModeController> themeModeProvider { "themeModeProvider" };

} // namespace bervasto
