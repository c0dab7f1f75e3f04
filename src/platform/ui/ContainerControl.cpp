/*
 * Backs a ContainerControl with a private widget that paints the view's background and turns
 * dropped local files into a DragItem for Event_DropObject. The widget reads the control's colour
 * fields through a back pointer, which the control's destructor clears, so a widget that outlives
 * its control paints nothing and ignores drops. Drops stay refused until AcceptFileDrop turns them
 * on.
 */
#include "platform/ui/ContainerControl.h"

#include <QAccessible>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

#include "platform/ui/DragItem.h"
#include "platform/ui/Internal.h"
#include "platform/ui/UnhandledException.h"

namespace platform {

class ContainerWidget : public QWidget {
public:
    explicit ContainerWidget(ContainerControl* owner) : owner_(owner) { setAcceptDrops(false); }
    ContainerControl* owner_;

protected:
    // Paints only while HasBackgroundColor is set; the stock white stands for the palette's Base
    // colour, so a view left at white follows a dark scheme instead of staying white.
    void paintEvent(QPaintEvent*) override {
        if (!owner_ || !owner_->hasBackgroundColor_)
            return;
        QPainter painter(this);
        const Color color = owner_->backgroundColor_;
        painter.fillRect(rect(), IsDefaultBaseColor(color) ? palette().color(QPalette::Base) : ToQColor(color));
    }
    // Enter and move accept only drags that carry URLs, so the cursor shows a copy only for those.
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (event->mimeData()->hasUrls())
            AcceptAsCopy(event);
    }
    void dragMoveEvent(QDragMoveEvent* event) override {
        if (event->mimeData()->hasUrls())
            AcceptAsCopy(event);
    }
    // Only local-file URLs count; a drag of web links alone yields no paths and nothing is
    // delivered.
    void dropEvent(QDropEvent* event) override {
        std::vector<std::string> paths;
        for (const QUrl& url : event->mimeData()->urls())
            if (url.isLocalFile())
                paths.push_back(Utf8(url.toLocalFile()));
        // With no paths, no owner left, or AcceptAsCopy returning false, the drop ends here
        // without reaching the view.
        if (paths.empty() || !owner_ || !AcceptAsCopy(event))
            return;
        // The item carries the paths together with the drag's plain text; the action passed to the
        // view is always 1.
        DragItem item(std::move(paths), FromQString(event->mimeData()->text()));
        ContainerControl* owner = owner_;
        Guarded("handling a drop on " + owner->Name(), [&] { owner->Event_DropObject(item, 1); });
    }
};

// A new view starts at 100 by 100 and is marked for accessibility as a pane with an empty name.
ContainerControl::ContainerControl() : RectControl(new ContainerWidget(this)) {
    Widget()->resize(100, 100);
    MarkDrawnControl(Widget(), QAccessible::Pane, QString());
}

ContainerControl::~ContainerControl() {
    // Clearing the back pointer makes later paint and drop events on the widget see no owner.
    if (auto* w = static_cast<ContainerWidget*>(Widget()))
        w->owner_ = nullptr;
}

QWidget* ContainerControl::ContentWidget() const { return Widget(); }

// Adds to RectControl's properties; AllowFocus, AllowTabs and EraseBackground are accepted from
// the form but their setters do nothing.
const PropertyTable& ContainerControl::ClassProperties() {
    using P = Props<ContainerControl>;
    static const PropertyTable table(&RectControl::ClassProperties(), {
        P::Color("BackgroundColor", [](ContainerControl& c, Color v) { c.BackgroundColor(v); }),
        P::Boolean("HasBackgroundColor", [](ContainerControl& c, bool v) { c.HasBackgroundColor(v); }),
        P::Boolean("AllowFocus", [](ContainerControl& c, bool v) { c.AllowFocus(v); }),
        P::Boolean("AllowTabs", [](ContainerControl& c, bool v) { c.AllowTabs(v); }),
        P::Boolean("EraseBackground", [](ContainerControl& c, bool v) { c.EraseBackground(v); }),
    });
    return table;
}

// Both setters schedule a repaint so paintEvent picks up the new state.
void ContainerControl::BackgroundColor(Color color) {
    backgroundColor_ = color;
    Invalidate();
}

void ContainerControl::HasBackgroundColor(bool value) {
    hasBackgroundColor_ = value;
    Invalidate();
}

void ContainerControl::Transparent(bool value) { RectControl::Transparent(value); }

// The type name is not used: once drops are on, any dropped local file is accepted.
void ContainerControl::AcceptFileDrop(const String&) {
    if (QWidget* w = Widget())
        w->setAcceptDrops(true);
}

void ContainerControl::Width(std::int64_t value) { RectControl::Width(value); }
void ContainerControl::Height(std::int64_t value) { RectControl::Height(value); }

// Child controls are opened first, then the view's own Open runs under Guarded, labelled with the
// view's name.
void ContainerControl::RaiseOpen() {
    RaiseControlsOpen();
    Guarded("opening " + Name(), [&] { Event_Open(); });
}

} // namespace platform
