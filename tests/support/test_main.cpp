// Shared main of every test program: an offscreen Qt application, a private data folder, so that
// no test ever touches the user's own files, and no print queue, so that no test prints on paper.
#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

#include "common/widgets/option_tab_stop.h"
#include "common/widgets/wheel_focus.h"
#include "support/print_queues.h"
#include "support/test_support.h"

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static testsupport::TempDir dataHome;
    ::setenv("XDG_DATA_HOME", dataHome.path().c_str(), 1);
    QApplication app(argc, argv);
    // As the program's own application does: in every window the wheel needs the focus, and an
    // option group is one Tab stop.
    common::WheelNeedsFocus::install(app);
    common::OptionTabStops::install(app);
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::keepOffPrintQueues();
    return RUN_ALL_TESTS();
}
