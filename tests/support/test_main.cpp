// Shared main of every test program: the program's own application, offscreen, a private data
// folder, so that no test ever touches the user's own files, and no print queue, so that no test
// prints on paper.
#include <cstdlib>
#include <gtest/gtest.h>

#include "main/program_application.h"

#include "support/print_queues.h"
#include "support/test_support.h"

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static testsupport::TempDir dataHome;
    ::setenv("XDG_DATA_HOME", dataHome.path().c_str(), 1);
    master::ProgramApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::keepOffPrintQueues();
    return RUN_ALL_TESTS();
}
