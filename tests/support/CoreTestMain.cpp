// Test main for tests that need an event loop but no windows: a Qt Core
// application object, and the default regional settings.
#include "RegionalSettings.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    SetRegional(RegionalSettings{});
    return RUN_ALL_TESTS();
}
