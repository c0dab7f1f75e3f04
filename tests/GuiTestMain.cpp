// The main of the GUI tests: the application is made from the real command
// line, so Qt's own options reach it (on Windows, where the environment of the
// host does not, `-platform offscreen` is how the tests run without a display).
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>

#include "platform/ui/Application.h"

namespace {
// Never destroyed, as Runtime::Ensure's: Qt's statics must outlive it. Held
// here so that it is not taken for a leak.
platform::Runtime* runtime = nullptr;
} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Listing the cases needs no application (nor a display).
    if (!GTEST_FLAG_GET(list_tests)) {
        runtime = new platform::Runtime(argc, argv);
#ifdef _WIN32
        // The headless platform on Windows has no fontconfig: glyphs are hinted
        // fully, each a little wider than on Linux. Light hinting as there.
        QFont font = QApplication::font();
        font.setHintingPreference(QFont::PreferVerticalHinting);
        QApplication::setFont(font);
#endif
    }
    return RUN_ALL_TESTS();
}
