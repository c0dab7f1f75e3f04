// Private to platform/ui: the Qt side of the controls.
#pragma once

#include <QColor>
#include <QDropEvent>
#include <QFont>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/PropertyStream.h"
#include "platform/data/String.h"
#include "platform/ui/Control.h"

class QKeyEvent;
class QMenu;
class QToolBar;
class QToolButton;

namespace platform {

class Window;
class MenuItem;

QString ToQString(const String& text);
String FromQString(const QString& text);
QString QStringFromUtf8(std::string_view utf8);
std::string Utf8(const QString& text);
QColor ToQColor(Color color);
Qt::CursorShape ToShape(Cursor cursor);

bool WorkingAside();
// Runs `f` now or, while RunAside waits, after the caller of RunAside has
// finished; not at all once `context` is gone. For commands: one never starts
// in the middle of another.
void WhenNotBusy(QObject* context, std::function<void()> f);

// Dropped files are always taken as a copy, so that the source never deletes or
// moves the original; a source that offers no copy is refused, and so is any
// drop while the program works aside (it would start a command inside another).
// True when taken.
inline bool AcceptAsCopy(QDropEvent* e) {
    if (!(e->possibleActions() & Qt::CopyAction) || WorkingAside()) {
        e->ignore();
        return false;
    }
    e->setDropAction(Qt::CopyAction);
    e->accept();
    return true;
}

// A designed colour, with the two defaults of the forms (opaque black text,
// opaque white ground) read as the palette's own so they follow a dark scheme.
bool IsDefaultTextColor(Color color);
bool IsDefaultBaseColor(Color color);
// The designed text colour as drawn: opaque black is the palette's text; a
// colour too faint on the palette's ground (grey on a dark scheme) is moved
// towards the palette's text.
QColor ReadableTextColor(Color designed, QPalette::ColorRole textRole, QPalette::ColorRole groundRole);

// "System", "SmallSystem", a family name with fall-back, and a size in points (0: standard).
QFont MakeFont(const String& name, double size, bool bold, bool italic, bool underline);

// Keeps the controls that stand directly on one widget and moves them by their
// locks whenever that widget changes size.
class AnchorHost : public QObject {
public:
    static AnchorHost* For(QWidget* host); // made on first use
    static AnchorHost* Find(QWidget* host); // none if not made yet
    void Add(RectControl* control);
    void Remove(RectControl* control);
    // Applies the change of the host's size since the last call.
    void Sync();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit AnchorHost(QWidget* host);
    QPointer<QWidget> host_;
    QSize last_;
    std::vector<RectControl*> controls_;
};

// Qt's horizontal alignment for a TextAlignment value (standard reads left to right).
inline Qt::Alignment HorizontalAlignment(std::int64_t textAlignment) {
    switch (textAlignment) {
    case TextControl::kAlignCenter: return Qt::AlignHCenter;
    case TextControl::kAlignRight: return Qt::AlignRight;
    default: return Qt::AlignLeft;
    }
}

// Looks up the platform window of a top-level widget.
Window* WindowOfWidget(QWidget* widget);
// The window that menu commands and shortcuts go to.
Window* CurrentTargetWindow();
void NoteWindowShown(Window* window);
void ForgetWindow(Window* window);
// Drops the window from the implicit instances once the current event is done.
void ReleaseImplicitWindow(Window* window);
bool AnyOtherWindowOpen(const Window* window);

// Gives a self-drawn control's widget an accessible interface with the role
// (a QAccessible::Role) and the name.
void MarkDrawnControl(QWidget* widget, int role, const QString& name);
// Gives a label's widget the accessible interface of the platform's labels.
void MarkLabel(QWidget* widget);
// Installs the platform's accessible interfaces (once; before the first is asked for).
void EnsureAccessibleFactory();

// Shows the menu tree of `base` as a context menu at the global position and
// returns the chosen item, or none. Opened from the keyboard, its first entry is selected.
MenuItem* ExecContextMenu(MenuItem& base, const QPoint& globalPos, QWidget* parent, bool fromKeyboard = false);

// Keyboard panes of a window (F6, Shift+F6; Esc back to the content).
void InstallPaneKeys(QWidget* window);
// Gives the focus back to the content of from's window.
void FocusContent(QWidget* from);
// Shift+F10, the keyboard's other way to ask for a context menu.
bool IsShiftF10(const QKeyEvent* event);
// The keys that open a control's menu: the Menu key, Shift+F10, Alt+Down.
bool IsMenuKey(const QKeyEvent* event);
// The next time the menu shows, its first entry is selected, as when a menu is opened from the keyboard.
void SelectFirstEntryWhenShown(QMenu* menu);
// A label that offers a context menu (a pane of its own).
bool IsMenuLabel(const QWidget* widget);
// The tool buttons of the toolbar that the keyboard moves between: shown and
// enabled, in their order, the extension toggle last.
std::vector<QToolButton*> ToolbarButtons(QToolBar* bar);

} // namespace platform
