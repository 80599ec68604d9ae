#include "app/startup/accent_themes.h"

#include "core/platform/accent_color_client.h"
#include "core/ui/theme/scheme_from_seed.h"
#include "core/ui/theme_object.h"

namespace bervasto {

QCoro::Task<void> followSystemAccent(const platform::AccentColorClient& client, QPointer<UiTheme> theme)
{
    std::optional<QColor> accent;
    try {
        auto asking = client.accentColor();
        accent = co_await asking;
    } catch (...) {
        // A platform that cannot say has no accent colour for us: the seed's themes stay.
        co_return;
    }
    if (!accent || !theme)
        co_return;
    const quint32 seed = accent->rgba();
    theme->setThemes(lightTheme(schemeFromSeed(seed, false)), darkTheme(schemeFromSeed(seed, true)));
}

} // namespace bervasto
