#include "app/settings/theme_mode.h"

#include <gtest/gtest.h>

namespace bervasto {
namespace {

TEST(ThemeModeTest, StartsWithTheSystemAndFollowsChoices)
{
    di::ProviderContainer c;
    EXPECT_EQ(c.read(themeModeProvider), ThemeMode::system);
    c.notifier(themeModeProvider).setIndex(2);
    EXPECT_EQ(c.read(themeModeProvider), ThemeMode::dark);
    c.notifier(themeModeProvider).setIndex(7);
    EXPECT_EQ(c.read(themeModeProvider), ThemeMode::dark);
    c.notifier(themeModeProvider).set(ThemeMode::light);
    EXPECT_EQ(c.read(themeModeProvider), ThemeMode::light);
}

} // namespace
} // namespace bervasto
