#include "platform/ui/Application.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QPalette>
#include <QThread>

#include <cstdio>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/ui/Internal.h"
#include "platform/ui/UnhandledException.h"

namespace platform {

namespace {
Application* currentApplication = nullptr;
Runtime* currentRuntime = nullptr;
Runtime* keptRuntime = nullptr; // the one Ensure made
bool cursorOverridden = false;
} // namespace

struct Runtime::Impl {
    std::unique_ptr<QApplication> app;
};

Runtime::Runtime(int& argc, char** argv) : impl_(std::make_unique<Impl>()) {
    if (!QApplication::instance())
        impl_->app = std::make_unique<QApplication>(argc, argv);
    // The program decides when to quit (auto-quit), not Qt.
    QApplication::setQuitOnLastWindowClosed(false);
    currentRuntime = this;
}

Runtime::~Runtime() {
    if (currentRuntime == this)
        currentRuntime = nullptr;
}

void Runtime::Ensure() {
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "tarnex";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process: Qt's own statics must outlive it, so it is
    // never destroyed, but held so that it is not taken for a leak.
    keptRuntime = new Runtime(argc, argv);
}

namespace {
// Starts `count` threads that all live at once, then ends them.
bool ThreadsStart(unsigned count) {
    std::mutex gate;
    std::vector<std::thread> started;
    bool all = true;
    {
        const std::lock_guard<std::mutex> hold(gate);
        try {
            started.reserve(count);
            for (unsigned i = 0; i < count; ++i)
                started.emplace_back([&gate] { const std::lock_guard<std::mutex> pass(gate); });
        } catch (const std::exception&) {
            all = false;
        }
    }
    for (std::thread& t : started)
        t.join();
    return all;
}
} // namespace

bool Runtime::CanStart() {
    if (ThreadsStart(2 + static_cast<unsigned>(QThread::idealThreadCount())))
        return true;
    constexpr char kText[] = "There is not enough memory to start the program.";
    std::fprintf(stderr, "%s\n", kText);
    return false;
}

int Runtime::Run(const std::function<void()>& openDefaultWindow) {
    if (Application* app = Application::Current())
        Guarded("opening the application", [&] { app->Event_Open(); });
    bool opened = true;
    if (openDefaultWindow)
        Guarded("opening the default window", [&] {
            opened = false;
            openDefaultWindow();
            opened = true;
        });
    // Without its window the program could never be ended by its user: after the report, it ends.
    if (!opened)
        return 1;
    return QApplication::exec();
}

void _SetSupportsHiDPI(bool) {}
void _EnableDarkModeSupport() {}

Application::Application() {
    Runtime::Ensure();
    currentApplication = this;
}

Application::~Application() {
    if (currentApplication == this)
        currentApplication = nullptr;
}

Application* Application::Current() { return currentApplication; }

void Application::_x_SetVersionData(std::int64_t major, std::int64_t minor, std::int64_t bug, std::int64_t nonRelease,
                                    std::int64_t stageCode, const String& longVersion, const String& shortVersion,
                                    const String& packageInfo) {
    major_ = major;
    minor_ = minor;
    bug_ = bug;
    nonRelease_ = nonRelease;
    stageCode_ = stageCode;
    longVersion_ = longVersion;
    shortVersion_ = shortVersion;
    packageInfo_ = packageInfo;
    QCoreApplication::setApplicationVersion(QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(bug).arg(nonRelease));
}

void Application::AllowAutoQuit(bool value) { allowAutoQuit_ = value; }

void Application::MouseCursor(Cursor cursor) { SetApplicationCursor(cursor); }
void Application::DoEvents(std::int64_t) { platform::DoEvents(); }

void DoEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void SetApplicationCursor(Cursor cursor) {
    while (cursorOverridden && QApplication::overrideCursor()) {
        QApplication::restoreOverrideCursor();
        if (!QApplication::overrideCursor())
            cursorOverridden = false;
    }
    cursorOverridden = false;
    if (cursor != Cursor::StandardPointer) {
        QApplication::setOverrideCursor(QCursor(ToShape(cursor)));
        cursorOverridden = true;
    }
}

bool IsDarkMode() {
    const QPalette palette = QApplication::palette();
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

Color FillColor() {
    const QColor c = QApplication::palette().color(QPalette::Window);
    return Color::RGB(c.red(), c.green(), c.blue());
}

} // namespace platform
