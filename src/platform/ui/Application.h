// The application object, the runtime that runs the event loop, and the
// system queries the forms ask (dark mode, fill colour).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/data/PropertyStream.h" // Color
#include "platform/data/String.h"
#include "platform/ui/Control.h"          // Cursor
#include "platform/ui/Object.h"

namespace platform {

class MenuBar;

// Owns the Qt application. Make one before any window; Run() runs the event loop.
class Runtime {
public:
    Runtime(int& argc, char** argv);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Makes a runtime for the rest of the process if none exists (tests).
    static void Ensure();

    // Whether the system gives the threads Qt starts for itself (display
    // connection, session bus, one painter per processor): Qt waits for them
    // forever when it gives none. When not, says so on the standard error.
    // The painters are started here and kept, so painting never waits for a
    // thread when memory runs short later.
    static bool CanStart();

    // Raises the application object's Open, runs `openDefaultWindow`, then the
    // event loop until the application quits. Returns the exit code; 1 without
    // running the loop when opening the default window failed (after its report).
    int Run(const std::function<void()>& openDefaultWindow);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Start-up switches; Qt 6 supports high-resolution displays and follows the
// system's colour scheme by itself, so these only record the request.
void _SetSupportsHiDPI(bool value);
void _EnableDarkModeSupport();

class Application : public Object {
public:
    Application();
    ~Application() override;

    // The current application object, or none.
    static Application* Current();

    void _x_SetVersionData(std::int64_t major, std::int64_t minor, std::int64_t bug, std::int64_t nonRelease,
                           std::int64_t stageCode, const String& longVersion, const String& shortVersion,
                           const String& packageInfo);
    std::int64_t MajorVersion() const { return major_; }
    std::int64_t MinorVersion() const { return minor_; }
    std::int64_t BugVersion() const { return bug_; }
    std::int64_t NonReleaseVersion() const { return nonRelease_; }
    std::int64_t StageCode() const { return stageCode_; }
    const String& LongVersion() const { return longVersion_; }
    const String& ShortVersion() const { return shortVersion_; }
    const String& PackageInfo() const { return packageInfo_; }

    // With it the event loop ends when the last window closes.
    bool AllowAutoQuit() const { return allowAutoQuit_; }
    void AllowAutoQuit(bool value);

    std::shared_ptr<platform::MenuBar> MenuBar() const { return menuBar_; }
    void MenuBar(std::shared_ptr<platform::MenuBar> bar) { menuBar_ = std::move(bar); }

    // The cursor of the whole application.
    void MouseCursor(Cursor cursor);
    // Processes the pending events once.
    void DoEvents(std::int64_t milliseconds = -1);

    virtual void Event_Open() {}

private:
    std::int64_t major_ = 0, minor_ = 0, bug_ = 0, nonRelease_ = 0, stageCode_ = 0;
    String longVersion_, shortVersion_, packageInfo_;
    bool allowAutoQuit_ = false;
    std::shared_ptr<platform::MenuBar> menuBar_;
};

// Processes the pending events once (with an application object or without).
void DoEvents();
// Runs `work` on a worker thread; until it ends, the windows go on repainting and
// answering the window system, while the user's input waits in its queue. The
// wait cursor shows, drops are refused, and commands and close requests wait for
// the caller to finish. An exception of `work` is thrown again here.
void RunAside(const std::function<void()>& work);
// True while RunAside waits for its work.
bool WorkingAside();
// The application-wide cursor; StandardPointer restores the normal one.
void SetApplicationCursor(Cursor cursor);
// Whether the system shows a dark colour scheme (the palette's window colour is dark).
bool IsDarkMode();
// The system's fill colour: the palette's window background.
Color FillColor();

} // namespace platform
