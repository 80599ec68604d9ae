// The shell's screens, light and dark; each scene gets a fresh engine and router.
#include "app/shell/shell_module_setup.h"
#include "core/navigation/app_router.h"
#include "support/gallery.h"
#include "support/stand_in_screens.h"

int main(int argc, char** argv)
{
    return bervasto::test::runGallery(argc, argv, "shell_gallery", 1200, [](QQmlEngine& engine) {
        auto router = std::make_shared<bervasto::AppRouter>();
        bervasto::setUpShellModule(engine, *router);
        // No feature is set up here: the shell's tabs show plain pages.
        bervasto::test::registerStandInScreens(
            engine, { QStringLiteral("HomeScreen"), QStringLiteral("CasesListScreen") });
        return std::shared_ptr<void>(router);
    });
}
