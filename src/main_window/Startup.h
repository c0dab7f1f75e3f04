// Start-up: brings the platform up, makes the application object, opens the
// main window and runs the event loop.
#pragma once

namespace platform {
class Runtime;
}

namespace tarnex {

// Display and dark-mode support, the file types, the application object; stops
// at the first step that throws.
void RunStartupSteps();
// The one App with its version data and the shared menu bar.
void CreateApplicationObject();
// Opens the implicit instance of the main window.
void OpenDefaultWindow();
// The steps above, then the event loop; an exception that escapes goes to the
// platform's report. Returns the runtime's exit code.
int ApplicationMain(platform::Runtime& runtime);

} // namespace tarnex
