/*
 * Brings the program up in order: display and dark-mode support, the file types, then the App with
 * its version data and menu bar. The runtime's event loop then opens the main window through the
 * callback it is handed. An exception thrown by any step or by the loop goes to the platform's
 * report.
 */
#include "main_window/Startup.h"

#include <exception>
#include <memory>

#include "commands/FileTypes.h"
#include "commands/MenuBar1.h"
#include "main_window/App.h"
#include "main_window/WindowMain.h"
#include "platform/data/String.h"
#include "platform/ui/Application.h"
#include "platform/ui/UnhandledException.h"
#include "platform/ui/Window.h"
#include "tarnex/Version.h"

namespace tarnex {

namespace {

// The platform keeps the application object current; this keeps it alive.
std::unique_ptr<App> gApplication;

constexpr char kPackageInfo[] = "A simple Base64 en-/decode utility.";
constexpr std::int64_t kFinalReleaseStage = 3;

} // namespace

void CreateApplicationObject() {
    // The unique_ptr keeps the App alive for the whole run.
    gApplication = std::make_unique<App>();
    gApplication->_x_SetVersionData(version::kMajor, version::kMinor, version::kBug, version::kBuild, kFinalReleaseStage,
                                    platform::String::FromUtf8(version::kMakerNotice), platform::String(),
                                    platform::String::FromUtf8(kPackageInfo));
    gApplication->MenuBar(MenuBar1::Instance());
}

void RunStartupSteps() {
    platform::_SetSupportsHiDPI(true);
    platform::_EnableDarkModeSupport();
    FileTypeGroup::RegisterFileTypes();
    CreateApplicationObject();
}

void OpenDefaultWindow() { platform::ImplicitInstance<WindowMain>(); }

int ApplicationMain(platform::Runtime& runtime) {
    // Stays 0 when start-up or the event loop throws.
    int exitCode = 0;
    try {
        RunStartupSteps();
        exitCode = runtime.Run(&OpenDefaultWindow);
    } catch (...) {
        platform::ReportUnhandledException("starting the program", std::current_exception());
    }
    return exitCode;
}

} // namespace tarnex
