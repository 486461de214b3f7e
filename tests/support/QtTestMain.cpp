// Test main for tests that build windows: the application object first, as
// the program has it, on Qt's offscreen platform unless told otherwise.
#include "Application.h"
#include "RegionalSettings.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    HarvixApplication app(argc, argv);
    // Tests start from the default regional settings and set others explicitly.
    SetRegional(RegionalSettings{});
    return RUN_ALL_TESTS();
}
