// Shared main of every test program: an offscreen Qt application and a private data folder,
// so that no test ever touches the user's own files.
#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

#include "support/test_support.h"

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static testsupport::TempDir dataHome;
    ::setenv("XDG_DATA_HOME", dataHome.path().c_str(), 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
