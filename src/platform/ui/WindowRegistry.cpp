// The windows the program has: the implicit instance of each window class, and
// the shown windows, most recently active last, that commands go to.
#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <map>

#include "platform/ui/Internal.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {
std::map<std::type_index, std::shared_ptr<Window>>& ImplicitWindows() {
    static std::map<std::type_index, std::shared_ptr<Window>> windows;
    return windows;
}
std::vector<Window*>& ShownWindows() {
    static std::vector<Window*> windows;
    return windows;
}
} // namespace

namespace detail {
std::shared_ptr<Window> FindImplicitWindow(std::type_index type) {
    auto& windows = ImplicitWindows();
    auto it = windows.find(type);
    if (it == windows.end())
        return nullptr;
    if (it->second->IsClosed()) {
        windows.erase(it);
        return nullptr;
    }
    return it->second;
}
void RegisterImplicitWindow(std::type_index type, std::shared_ptr<Window> window) {
    ImplicitWindows()[type] = std::move(window);
}
} // namespace detail

void NoteWindowShown(Window* window) {
    auto& windows = ShownWindows();
    windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
    windows.push_back(window);
}

void ForgetWindow(Window* window) {
    auto& windows = ShownWindows();
    windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
}

Window* CurrentTargetWindow() {
    if (Window* active = WindowOfWidget(QApplication::activeWindow()); active && !active->IsClosed())
        return active;
    auto& windows = ShownWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (!(*it)->IsClosed())
            return *it;
    return nullptr;
}

void ReleaseImplicitWindow(Window* window) {
    // Leave the table after the current event, so a handler of the window that
    // called Close still runs on a live object.
    auto& windows = ImplicitWindows();
    for (auto it = windows.begin(); it != windows.end(); ++it)
        if (it->second.get() == window) {
            auto held = it->second;
            windows.erase(it);
            QTimer::singleShot(0, qApp, [held] {});
            return;
        }
}

bool AnyOtherWindowOpen(const Window* window) {
    for (Window* other : ShownWindows())
        if (other != window && !other->IsClosed())
            return true;
    return false;
}

} // namespace platform
