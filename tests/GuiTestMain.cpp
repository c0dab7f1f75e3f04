// The main of the GUI tests: the application is made from the real command
// line, so Qt's own options reach it (on Windows, where the environment of the
// host does not, `-platform offscreen` is how the tests run without a display).
#include <gtest/gtest.h>

#include "platform/ui/Application.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Never destroyed, as Runtime::Ensure's: Qt's statics must outlive it.
    new platform::Runtime(argc, argv);
    return RUN_ALL_TESTS();
}
