// Helpers that drive real widgets on Qt's offscreen platform as a user would:
// a host window for a view, right-clicks and choices from the popup menus,
// drops of files or text.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QPalette>
#include <QPoint>
#include <QString>
#include <QStringList>

#include "platform/ui/Window.h"

class QWidget;

namespace platform {
class TextArea;
}

namespace tarnex::test {

// Makes the Qt application for the test process (once).
void EnsureApplication();

// A plain window that creates the controls given to it, as a form would.
class HostWindow : public platform::Window {
public:
    using Creator = std::function<void(HostWindow&)>;
    HostWindow(std::int64_t width, std::int64_t height, Creator create);

    // Made, built and shown (its Open events raised).
    static std::shared_ptr<HostWindow> Open(std::int64_t width, std::int64_t height, Creator create);
    // Made and built, not opened.
    static std::shared_ptr<HostWindow> Built(std::int64_t width, std::int64_t height, Creator create);

    using platform::FormOwner::ControlAs;
    using platform::FormOwner::CreateControl;

protected:
    void _Layout() override;
    void _CreateControls0() override;

private:
    std::int64_t width_, height_;
    Creator create_;
};

// The control of that name inside a window or view, as T.
template <class T>
T& ControlOf(const platform::FormOwner& owner, std::string_view name) {
    auto* control = dynamic_cast<T*>(owner._ControlByName(name));
    if (!control)
        throw std::runtime_error("no control " + std::string(name));
    return *control;
}

// The widget that takes the keys and the mouse of a text area.
QWidget* EditorOf(platform::TextArea& area);
// Where the mouse meets a text area: its scrolled viewport.
QWidget* ViewportOf(platform::TextArea& area);

struct PopupChoice {
    bool shown = false;
    QStringList entries; // texts as shown; a separator reads "-"
};
// Runs `open` (a right-click, a click on a menu arrow), which brings up a
// popup menu; records its entries and picks the one whose text is `choice`
// (none: closes the menu without a choice).
PopupChoice ChooseFromPopup(const std::function<void()>& open, const QString& choice);

// A right-click at `pos` of the widget (the system's context-menu request).
void RightClick(QWidget* widget, QPoint pos = QPoint(5, 5));

// Drags the files (and/or text) onto the widget and drops them. True when the widget took the drop.
bool DropOn(QWidget* widget, const QStringList& nativePaths, const QString& text = {});

// A dark colour scheme for the application while it lives (the light one afterwards).
class ScopedDarkPalette {
public:
    ScopedDarkPalette();
    ~ScopedDarkPalette();
    ScopedDarkPalette(const ScopedDarkPalette&) = delete;
    ScopedDarkPalette& operator=(const ScopedDarkPalette&) = delete;

    static QPalette Dark();

private:
    QPalette before_;
};

// Text of a QString as UTF-8 bytes.
std::string Utf8(const QString& text);

} // namespace tarnex::test
