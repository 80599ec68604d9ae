// GoogleTest main with a QApplication made in main and gone before the program's own exit: fonts,
// dialogs, PDF writers and the preview dialog need a GUI application, and one that outlived Qt's
// global font data (a function-local static) would tear down freed memory at exit.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
