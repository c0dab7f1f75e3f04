// A top-level window built from its form, and the implicit instance of each
// window class.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>

#include "platform/data/String.h"
#include "platform/ui/FormOwner.h"
#include "platform/ui/Object.h"

class QWidget;

namespace platform {

class MenuBar;
class MenuItem;

class Window : public Object, public FormOwner, public std::enable_shared_from_this<Window> {
public:
    Window();
    ~Window() override;

    static const PropertyTable& ClassProperties();
    const PropertyTable& Properties() const override { return ClassProperties(); }

    QWidget* ContentWidget() const override;
    Object& FormObject() override { return *this; }
    // The top-level widget.
    QWidget* Widget() const;

    // Position of the frame on the screen; size of the content area.
    std::int64_t Left() const;
    void Left(std::int64_t value);
    std::int64_t Top() const;
    void Top(std::int64_t value);
    std::int64_t Width() const;
    void Width(std::int64_t value);
    std::int64_t Height() const;
    void Height(std::int64_t value);
    void MinimumWidth(std::int64_t value);
    void MinimumHeight(std::int64_t value);
    void MaximumWidth(std::int64_t value);
    void MaximumHeight(std::int64_t value);
    std::int64_t MinimumWidth() const { return minWidth_; }
    std::int64_t MinimumHeight() const { return minHeight_; }

    // Frame kind: 0 a document window; any other value a dialog frame.
    std::int64_t Type() const { return type_; }
    void Type(std::int64_t value);
    String Title() const;
    void Title(const String& title);
    void Title(std::string_view title) { Title(String::FromUtf8(title)); }
    bool HasCloseButton() const { return hasCloseButton_; }
    void HasCloseButton(bool value);
    bool HasMaximizeButton() const { return hasMaximizeButton_; }
    void HasMaximizeButton(bool value);
    bool HasMinimizeButton() const { return hasMinimizeButton_; }
    void HasMinimizeButton(bool value);
    bool Resizeable() const { return resizeable_; }
    void Resizeable(bool value);
    // Left to the window system, centred over the parent (or the active
    // window), centred on the main screen; any other value as the first.
    static constexpr std::int64_t kLocationSystem = 0, kLocationOverParent = 1, kLocationMainScreen = 2;
    std::int64_t DefaultLocation() const { return defaultLocation_; }
    void DefaultLocation(std::int64_t value) { defaultLocation_ = value; }
    bool Visible() const { return visible_; }
    void Visible(bool value);
    Color BackgroundColor() const { return backgroundColor_; }
    void BackgroundColor(Color color);
    bool HasBackgroundColor() const { return hasBackgroundColor_; }
    void HasBackgroundColor(bool value);
    void MenuBarVisible(bool value);
    // Designed values without a counterpart here.
    void HasFullScreenButton(bool) {}
    void Composite(bool) {}
    void MacProcId(std::int64_t) {}
    void FullScreen(bool) {}
    void LiveResize(bool) {}

    std::shared_ptr<platform::MenuBar> MenuBar() const { return menuBar_; }
    void MenuBar(std::shared_ptr<platform::MenuBar> bar);
    // Runs `handler` when the item of that name is chosen (or its shortcut typed)
    // while this window is active; a true result marks it handled.
    void _AddMenuHandler(std::string_view itemName, std::function<bool()> handler);

    // Opens the window (its Open events, then shown) if it is not open yet.
    void Show();
    // Shows the window modal for the whole application / within the parent;
    // returns when it has closed.
    void ShowModal();
    void ShowModalWithin(Window& parent);
    // Closes the window; the object stays valid for whoever still holds it.
    void Close();
    bool IsClosed() const { return closed_; }
    bool IsOpened() const { return opened_; }

    void MouseCursor(Cursor cursor);

    // The menu item runs: the window's handler, else the platform's standard
    // command for it, else the item's own action. True when something ran.
    bool DispatchMenuItem(MenuItem& item);
    // Brings the menu items' enabled state up to date (AutoEnable, then Event_EnableMenuItems).
    void UpdateMenuItems();

protected:
    virtual void Event_Open() {}
    virtual void Event_EnableMenuItems() {}
    virtual void AddMenuHandlers() {}
    void AfterBuild() override;

private:
    friend class WindowWidget;
    friend class FormOwner;
    void Open();
    void RunModal(Window* parent);
    void ApplyTabOrder();
    // The steps of Open: Return and Esc for the default and cancel buttons,
    // the first place on screen, the content height once the bars are laid out.
    void InstallButtonKeys();
    void PlaceOnScreen();
    void FitContentHeight();

    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::shared_ptr<platform::MenuBar> menuBar_;
    std::int64_t minWidth_ = 64, minHeight_ = 64;
    std::int64_t type_ = 0;
    std::int64_t defaultLocation_ = kLocationSystem;
    bool hasCloseButton_ = true, hasMaximizeButton_ = true, hasMinimizeButton_ = true;
    bool resizeable_ = true;
    bool visible_ = true;
    bool hasBackgroundColor_ = false;
    Color backgroundColor_ = Color::RGB(0xFF, 0xFF, 0xFF);
    bool opened_ = false;
    bool closed_ = false;
};

namespace detail {
std::shared_ptr<Window> FindImplicitWindow(std::type_index type);
void RegisterImplicitWindow(std::type_index type, std::shared_ptr<Window> window);
} // namespace detail

// The open implicit instance of the window class, or none.
template <class T>
std::shared_ptr<T> RuntimeGetImplicitWindow() {
    return std::dynamic_pointer_cast<T>(detail::FindImplicitWindow(typeid(T)));
}

// The open implicit instance of the window class; when none is open, a new one
// built from its form, which is then the open instance until it closes.
template <class T>
std::shared_ptr<T> ImplicitInstance() {
    static_assert(std::is_base_of_v<Window, T>, "a window class");
    if (auto open = RuntimeGetImplicitWindow<T>())
        return open;
    auto window = std::make_shared<T>();
    window->Build();
    detail::RegisterImplicitWindow(typeid(T), window);
    return window;
}

} // namespace platform

