// Every shared component and the logo, light and dark: <build>/gallery/<scene>-<light|dark>.png.
#include "support/gallery.h"

int main(int argc, char** argv)
{
    return bervasto::test::runGallery(argc, argv, "ui_gallery", 900);
}
