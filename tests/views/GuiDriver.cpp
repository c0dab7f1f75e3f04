/*
 * Drives real Qt widgets for the view tests. A HostWindow holds the controls that a test's creator
 * makes, sized and titled from the values given to its constructor. The free functions deliver the
 * events a user would cause. ChooseFromPopup arms a timer before it runs the opening action,
 * because a popup runs its own event loop and can only be answered from inside it. RightClick and
 * DropOn send synthetic events straight to the target widget. EnsureApplication must run before
 * any window is built, and Built calls it for both factories; ScopedDarkPalette swaps the
 * application palette for its lifetime.
 */
#include "views/GuiDriver.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include "commands/FileTypes.h"
#include "platform/ui/Application.h"
#include "platform/ui/TextArea.h"

namespace tarnex::test {

void EnsureApplication() {
    platform::Runtime::Ensure();
    // Start-up registers the program's file types before any window opens.
    static const bool registered = [] {
        FileTypeGroup::RegisterFileTypes();
        return true;
    }();
    (void)registered;
}

HostWindow::HostWindow(std::int64_t width, std::int64_t height, Creator create)
    : width_(width), height_(height), create_(std::move(create)) {}

// The application and the file types must exist before the window object is made.
std::shared_ptr<HostWindow> HostWindow::Built(std::int64_t width, std::int64_t height, Creator create) {
    EnsureApplication();
    auto window = std::make_shared<HostWindow>(width, height, std::move(create));
    window->Build();
    return window;
}

std::shared_ptr<HostWindow> HostWindow::Open(std::int64_t width, std::int64_t height, Creator create) {
    auto window = Built(width, height, std::move(create));
    window->Show();
    (void)QTest::qWaitForWindowExposed(window->Widget());
    return window;
}

void HostWindow::_Layout() {
    // Applies the size and title stored by the constructor.
    Width(width_);
    Height(height_);
    Title(std::string_view("test host"));
}

void HostWindow::_CreateControls0() {
    // A null creator leaves the window with no controls.
    if (create_)
        create_(*this);
}

QWidget* EditorOf(platform::TextArea& area) {
    QWidget* frame = area.Widget();
    // A text area's outer widget may hand its focus to an inner editor, and keys must go to that
    // editor; without a proxy the frame itself takes them.
    return frame->focusProxy() ? frame->focusProxy() : frame;
}

QWidget* ViewportOf(platform::TextArea& area) {
    QWidget* editor = EditorOf(area);
    auto* scrollArea = qobject_cast<QAbstractScrollArea*>(editor);
    // A scroll area takes mouse and drop events in its viewport, so right-clicks and drops aim
    // there rather than at the editor.
    return scrollArea ? scrollArea->viewport() : editor;
}

PopupChoice ChooseFromPopup(const std::function<void()>& open, const QString& choice) {
    // Shared with the timer, which may still be pending when no popup came.
    struct State {
        bool done = false;
        PopupChoice result;
        QString choice;
    };
    // Held by shared_ptr because copies of Answer outlive this function when a timer is still
    // pending after it returns.
    auto state = std::make_shared<State>();
    state->choice = choice;
    // The popup runs its own loop; answer it from inside that loop.
    struct Answer {
        std::shared_ptr<State> state;
        void operator()() const {
            // Once done is set, any late timer does nothing, so a popup opened afterwards is left
            // alone.
            if (state->done)
                return;
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) {
                // No popup yet: try again 5 ms later, until one appears or done is set.
                QTimer::singleShot(5, Answer{state});
                return;
            }
            state->done = true;
            state->result.shown = true;
            QAction* pick = nullptr;
            for (QAction* action : menu->actions()) {
                if (!action->isVisible())
                    continue;
                // Only visible actions are listed. The first non-separator whose text equals
                // choice exactly is picked, so an empty choice picks nothing.
                state->result.entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
                if (!pick && !action->isSeparator() && action->text() == state->choice)
                    pick = action;
            }
            if (pick) {
                menu->setActiveAction(pick);
                // Return on the active action triggers it as a user's choice would.
                QTest::keyClick(menu, Qt::Key_Return);
            } else {
                menu->close();
            }
        }
    };
    // Queued before open() so that it fires inside the popup's own loop while open() is blocked in
    // it.
    QTimer::singleShot(0, Answer{state});
    open();
    // A popup that opens without a loop of its own is answered from the event loop.
    (void)QTest::qWaitFor([&] { return state->done; }, 2000);
    // Set after the wait whether or not a popup was seen, so pending retries stop; result.shown
    // stays false when none came within 2000 ms.
    state->done = true;
    return state->result;
}

void RightClick(QWidget* widget, QPoint pos) {
    // The event carries the local position and its global mapping; sendEvent delivers it
    // synchronously to the widget.
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, widget->mapToGlobal(pos));
    QApplication::sendEvent(widget, &event);
}

bool DropOn(QWidget* widget, const QStringList& nativePaths, const QString& text) {
    // The events only borrow the mime data, so it is deleted here on both the refused and the
    // dropped path.
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : nativePaths)
        urls << QUrl::fromLocalFile(path);
    // An empty list or an empty text adds no format, so a drop can carry files, text, both or
    // neither.
    if (!urls.isEmpty())
        data->setUrls(urls);
    if (!text.isEmpty())
        data->setText(text);
    const QPointF pos(10, 10);
    QDragEnterEvent enter(pos.toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    // A widget that refuses the drag never sees the drop.
    if (!enter.isAccepted()) {
        delete data;
        return false;
    }
    QDropEvent drop(pos, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    const bool accepted = drop.isAccepted();
    delete data;
    return accepted;
}

ScopedDarkPalette::ScopedDarkPalette() : before_(QApplication::palette()) { QApplication::setPalette(Dark()); }
ScopedDarkPalette::~ScopedDarkPalette() { QApplication::setPalette(before_); }

QPalette ScopedDarkPalette::Dark() {
    // Button and window colours; Qt derives the bevel shades (Light, Mid, Dark, Shadow) from them.
    QPalette p(QColor(0x3a, 0x3a, 0x3a), QColor(0x2b, 0x2b, 0x2b));
    p.setColor(QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0));
    p.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    p.setColor(QPalette::AlternateBase, QColor(0x2b, 0x2b, 0x2b));
    p.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
    p.setColor(QPalette::ButtonText, QColor(0xe0, 0xe0, 0xe0));
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, QColor(0x3d, 0x6e, 0xb4));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(0x3a, 0x3a, 0x3a));
    p.setColor(QPalette::ToolTipText, QColor(0xe0, 0xe0, 0xe0));
    p.setColor(QPalette::PlaceholderText, QColor(0x90, 0x90, 0x90));
    // Disabled text in these three roles is drawn mid grey.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    return p;
}

std::string Utf8(const QString& text) { return text.toStdString(); }

} // namespace tarnex::test
