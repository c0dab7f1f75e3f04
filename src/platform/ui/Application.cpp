#include "platform/ui/Application.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QPalette>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/ui/Internal.h"
#include "platform/ui/UnhandledException.h"

namespace platform {

namespace {
Application* currentApplication = nullptr;
Runtime* currentRuntime = nullptr;
Runtime* keptRuntime = nullptr; // the one Ensure made
bool cursorOverridden = false;
bool workingAside = false;
std::vector<std::pair<QPointer<QObject>, std::function<void()>>> afterWork;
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
// Qt paints large areas on the threads of its global pool and waits for them;
// a thread the system refused later, when memory is short, would never come.
// So the pool's threads start now, while there is room, and are kept for good.
bool KeepPaintingThreads() {
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    const int count = pool->maxThreadCount();
    // Shared with the tasks: one the pool lost to a refused thread never runs.
    struct Gates {
        QSemaphore started, go;
    };
    const auto gates = std::make_shared<Gates>();
    for (int i = 0; i < count; ++i)
        pool->start([gates] {
            gates->started.release();
            gates->go.acquire();
        });
    // Each starts at once; only a thread the system refused keeps this waiting.
    const bool all = gates->started.tryAcquire(count, 10000);
    gates->go.release(count);
    return all;
}

constexpr std::size_t kWindowRoom = 64u << 20;

// Whether a block of that size can be had now (it is given back at once, untouched).
bool RoomFor(std::size_t bytes) {
    void* p = std::malloc(bytes);
    std::free(p);
    return p != nullptr;
}

void TellNoRoom() { std::fprintf(stderr, "There is not enough memory to start the program.\n"); }
} // namespace

bool Runtime::CanStart() {
    if (ThreadsStart(2 + static_cast<unsigned>(QThread::idealThreadCount())) && KeepPaintingThreads())
        return true;
    TellNoRoom();
    return false;
}

int Runtime::Run(const std::function<void()>& openDefaultWindow) {
    // Qt has taken more memory since CanStart; the window still needs room for
    // the session bus's thread (for its menu bar) and for its fonts and
    // pictures, whose libraries do not all survive running out of memory.
    if (!ThreadsStart(2) || !RoomFor(kWindowRoom)) {
        TellNoRoom();
        return 1;
    }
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

bool WorkingAside() { return workingAside; }

void WhenNotBusy(QObject* context, std::function<void()> f) {
    if (workingAside)
        afterWork.emplace_back(context, std::move(f));
    else
        f();
}

void RunAside(const std::function<void()>& work) {
    if (workingAside) {
        work();  // already waiting: no second wait inside the first
        return;
    }
    std::atomic<bool> done{false};
    std::exception_ptr error;
    QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance();
    std::thread worker;
    try {
        worker = std::thread([&] {
            try {
                work();
            } catch (...) {
                error = std::current_exception();
            }
            done.store(true, std::memory_order_release);
            loop->wakeUp();
        });
    } catch (const std::exception&) {
        work();  // no thread to be had: on the spot, as small work always is
        return;
    }
    {
        // The worker is joined however the wait ends.
        struct Waiting {
            std::thread& worker;
            bool cursor = false;
            ~Waiting() {
                worker.join();
                if (cursor)
                    QApplication::restoreOverrideCursor();
                workingAside = false;
            }
        } waiting{worker};
        workingAside = true;
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        waiting.cursor = true;
        while (!done.load(std::memory_order_acquire))
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    }
    // What was asked for meanwhile runs once the caller has finished, in order.
    for (auto& [context, f] : std::exchange(afterWork, {}))
        if (context)
            QTimer::singleShot(0, context.data(), [context = context.data(), f = std::move(f)] { WhenNotBusy(context, f); });
    if (error)
        std::rethrow_exception(error);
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
