/*
 * Handles events and input for a scrolling view of a TextDocument that holds UTF-8 bytes. cursor_
 * and anchor_ are byte offsets into the document, top_ is the first row shown, and cache_ keeps
 * laid-out blocks. The text setters reset the cursor, scrolling, undo history and layouts, then
 * update the scroll bars and the view. Mouse, wheel and timer events move the cursor or scroll by
 * rows. Input-method events edit through edit() and keep a preedit string at the cursor, and
 * accessibility clients are told of cursor moves and wholesale text changes.
 */
#include "platform/ui/textedit/BigTextEdit.h"

#include "platform/ui/textedit/BigTextEditAccessible.h"
#include "platform/ui/textedit/BigTextEditLayout.h"
#include "platform/ui/Internal.h"
#include "platform/ui/UnhandledException.h"
#include "platform/textedit/TextDocument.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextLayout>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>

namespace platform::textedit {

namespace {

// A point-sized font becomes three quarters of its size, at least 6 points; a pixel-sized one
// becomes 70%, at least 6 pixels. For example, 12pt gives 9pt and 20px gives 14px.
QFont SmallFont(QFont f) {
    if (f.pointSizeF() > 0) f.setPointSizeF(std::max(6.0, f.pointSizeF() * 0.75));
    else f.setPixelSize(std::max(6, f.pixelSize() * 7 / 10));
    return f;
}

// True when any of the URLs is a local file, even if the others are not.
bool HasLocalFiles(const QMimeData* mime) {
    if (!mime || !mime->hasUrls()) return false;
    for (const QUrl& u : mime->urls())
        if (u.isLocalFile()) return true;
    return false;
}

} // namespace

// Drops are enabled on both the area and its viewport. Metrics are computed before the scroll
// ranges that depend on them.
BigTextEdit::BigTextEdit(QWidget* parent)
    : QAbstractScrollArea(parent), doc_(std::make_unique<TextDocument>()), cache_(std::make_unique<Cache>()) {
    BigTextEditAccessible::Install();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The vertical bar's value drives scrolling through onVerticalValue.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &BigTextEdit::onVerticalValue);
    updateMetrics();
    updateScrollBars();
}

// Lines longer than longLine_ are laid out in segments, so a line of many
// megabytes costs no more to show than the part on screen. Wrapped, shorter
// segments of whole rows: Qt's wrapping of a run without spaces grows faster
// than its length, and cuts between whole rows do not show in fixed-width text.
void BigTextEdit::updateMetrics() {
    const QFontMetricsF fm(font());
    // Row height is a whole number of pixels, rounded up.
    rowHeight_ = std::ceil(fm.lineSpacing());
    // The width of '0' serves as the character width, at least 1 pixel.
    charWidth_ = std::max<qreal>(1, fm.horizontalAdvance(QLatin1Char('0')));
    controlFont_ = SmallFont(font());
    // Without wrapping, lines over 16384 bytes are laid out in 4096-byte segments.
    if (!wrap_) {
        longLine_ = 16384;
        segment_ = 4096;
        return;
    }
    // Lays out 1024 zeros in a single line of the wrap width to learn how many characters fit in
    // one row.
    QTextLayout probe(QString(1024, QLatin1Char('0')), font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    probe.setTextOption(option);
    probe.beginLayout();
    QTextLine line = probe.createLine();
    line.setLineWidth(wrapWidth());
    probe.endLayout();
    const std::uint64_t perRow = static_cast<std::uint64_t>(std::max(1, line.textLength()));
    longLine_ = 4096;
    // The segment is the largest multiple of the row length up to 2048, but at least one row. For
    // example, 80 per row gives 2048 / 80 * 80 = 2000, and 3000 per row gives 3000.
    segment_ = std::max(perRow, 2048 / perRow * perRow);
}

// At least four characters wide, so a very narrow viewport still wraps into usable rows. kMargin
// is taken off each side.
qreal BigTextEdit::wrapWidth() const { return std::max<qreal>(charWidth_ * 4, viewport()->width() - 2 * kMargin); }

BigTextEdit::~BigTextEdit() = default;

// An event that failed counts as handled: it is not offered to the parent as well.
bool BigTextEdit::event(QEvent* e) {
    bool handled = true;
    platform::Guarded("handling an event of a text area", [&] { handled = QAbstractScrollArea::event(e); });
    return handled;
}

bool BigTextEdit::viewportEvent(QEvent* e) {
    bool handled = true;
    // The same applies to events of the viewport, which receives the paint, mouse and drag events
    // of a scroll area.
    platform::Guarded("handling an event of a text area", [&] { handled = QAbstractScrollArea::viewportEvent(e); });
    return handled;
}

// ---- text in and out ------------------------------------------------------

void BigTextEdit::setText(platform::MemoryBlock utf8) {
    // Replaces the whole document. Cursor and selection go to 0, the preferred column is forgotten
    // (-1), the view returns to the top, and undo history and any preedit are dropped.
    doc_->setText(std::move(utf8));
    cursor_ = anchor_ = 0;
    preferredX_ = -1;
    top_ = Row{};
    hscroll_ = 0;
    widestInView_ = 0;
    history_.clear();
    preedit_.clear();
    dropLayouts();
    resetRowStatistics();
    syncingBars_ = true;
    horizontalScrollBar()->setValue(0);
    syncingBars_ = false;
    clampTop();
    updateScrollBars();
    viewport()->update();
    // Accessibility clients get one update from position 0 instead of the whole new text.
    if (QAccessible::isActive()) notifyAccessibleWholesaleChange(0);
}

platform::MemoryBlock BigTextEdit::text() const { return doc_->text(); }

// Copies the bytes between anchor and cursor, whichever comes first. An empty selection gives an
// empty block.
platform::MemoryBlock BigTextEdit::selectedText() const {
    const std::uint64_t s0 = std::min(anchor_, cursor_), s1 = std::max(anchor_, cursor_);
    platform::MemoryBlock out = platform::MemoryBlock::Uninitialized(s1 - s0);
    doc_->copyTo(s0, s1 - s0, out.MutableData());
    return out;
}

qint64 BigTextEdit::byteLength() const { return static_cast<qint64>(doc_->size()); }

// Replaces the bytes between anchor and cursor. An empty selection inserts at the cursor.
void BigTextEdit::replaceSelection(std::string_view utf8, bool asUserEdit) {
    const std::uint64_t s0 = std::min(anchor_, cursor_), s1 = std::max(anchor_, cursor_);
    edit(s0, s1 - s0, utf8, asUserEdit, false);
}

void BigTextEdit::selectAll() {
    anchor_ = 0;
    cursor_ = doc_->size();
    preferredX_ = -1;
    history_.setTypingRun(false);
    viewport()->update();
    notifyAccessibleCursor();
}

void BigTextEdit::setSelection(qint64 anchor, qint64 cursor) {
    // Positions outside the document are clamped to 0..size: -5 gives 0, and size + 10 gives size.
    const auto clampPos = [this](qint64 p) {
        return static_cast<std::uint64_t>(std::clamp<qint64>(p, 0, static_cast<qint64>(doc_->size())));
    };
    anchor_ = clampPos(anchor);
    // Passing true keeps the anchor just set, as a shift-click does in mousePressEvent.
    moveCursor(clampPos(cursor), true);
}

void BigTextEdit::setWordWrap(bool wrap) {
    if (wrap == wrap_) return;
    // The byte at the start of the top row is remembered and looked up again after the rows are
    // rebuilt, so the same text stays at the top.
    const std::uint64_t t = rowStart(top_);
    wrap_ = wrap;
    hscroll_ = 0;
    widestInView_ = 0;
    updateMetrics();
    dropLayouts();
    resetRowStatistics();
    top_ = rowOf(t);
    // Wrapped text never scrolls sideways.
    setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    clampTop();
    updateScrollBars();
    viewport()->update();
}

void BigTextEdit::setReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    // Input methods are turned off while the text is read-only.
    setAttribute(Qt::WA_InputMethodEnabled, !readOnly);
}


void BigTextEdit::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    // With wrapping, a new width changes every row, so everything is laid out again. Otherwise
    // only the scroll limits change.
    if (wrap_) {
        relayoutAll();
        return;
    }
    clampTop();
    updateScrollBars();
}

void BigTextEdit::changeEvent(QEvent* e) {
    QAbstractScrollArea::changeEvent(e);
    // A font change alters row height and character width, so everything is laid out again; a
    // palette change only needs a repaint.
    if (e->type() == QEvent::FontChange) relayoutAll();
    else if (e->type() == QEvent::PaletteChange) viewport()->update();
}

// ---- mouse --------------------------------------------------------------------

void BigTextEdit::mousePressEvent(QMouseEvent* e) {
    // Presses of other buttons are accepted and do nothing here.
    if (e->button() != Qt::LeftButton) {
        e->accept();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const QPoint pt = e->position().toPoint();
    const std::uint64_t pos = static_cast<std::uint64_t>(positionAt(pt));
    // A press soon after a double click, and within the drag distance of it, is the third click
    // and selects the whole line.
    if (tripleClick_.isActive() && (pt - tripleClickPoint_).manhattanLength() < QApplication::startDragDistance()) {
        tripleClick_.stop();
        selectLineAt(pos);
        selectingByMouse_ = false;
        return;
    }
    // Shift extends the selection from the existing anchor. Otherwise the selection collapses to
    // the clicked position.
    moveCursor(pos, e->modifiers() & Qt::ShiftModifier);
    selectingByMouse_ = true;
    lastMousePos_ = pt;
}

void BigTextEdit::mouseMoveEvent(QMouseEvent* e) {
    // Only a drag that began with a left press in mousePressEvent selects. Double and triple
    // clicks end selecting.
    if (!selectingByMouse_ || !(e->buttons() & Qt::LeftButton)) return;
    lastMousePos_ = e->position().toPoint();
    const QRect r = viewport()->rect();
    // While the mouse is above or below the viewport, a 50 ms timer keeps scrolling.
    if (lastMousePos_.y() < r.top() || lastMousePos_.y() > r.bottom()) {
        if (!autoScroll_.isActive()) autoScroll_.start(50, this);
    } else {
        autoScroll_.stop();
    }
    // y is clamped into the viewport, so the cursor lands on the first or last visible row.
    QPoint clamped(lastMousePos_.x(), std::clamp(lastMousePos_.y(), r.top(), r.bottom()));
    moveCursor(static_cast<std::uint64_t>(positionAt(clamped)), true);
}

void BigTextEdit::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        selectingByMouse_ = false;
        autoScroll_.stop();
    }
}

// Selects the word, then arms the triple-click timer for the double-click interval and remembers
// where the click was.
void BigTextEdit::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const QPoint pt = e->position().toPoint();
    selectWordAt(static_cast<std::uint64_t>(positionAt(pt)));
    selectingByMouse_ = false;
    tripleClickPoint_ = pt;
    tripleClick_.start(QApplication::doubleClickInterval(), this);
}

void BigTextEdit::wheelEvent(QWheelEvent* e) {
    const QPoint angle = e->angleDelta();
    if (angle.y() != 0 && !(e->modifiers() & Qt::ShiftModifier)) {
        // One notch (120) scrolls wheelScrollLines rows. Fractions from fine-grained wheels
        // collect in wheelRemainder_ until a whole row builds up: with 3 lines per notch, each
        // delta of 40 adds one row.
        wheelRemainder_ += -angle.y() / 120.0 * QApplication::wheelScrollLines();
        const long long rows = static_cast<long long>(wheelRemainder_);
        wheelRemainder_ -= static_cast<double>(rows);
        if (rows) scrollRows(rows);
    } else if (!wrap_) {
        // A shifted vertical wheel scrolls sideways when not wrapped. For example, 240 moves six
        // single steps.
        const int dx = angle.x() != 0 ? angle.x() : angle.y();
        QScrollBar* h = horizontalScrollBar();
        h->setValue(h->value() - dx / 120 * h->singleStep() * 3);
    }
    e->accept();
}

void BigTextEdit::timerEvent(QTimerEvent* e) {
    if (e->timerId() == blink_.timerId()) {
        // Toggles the caret and repaints only a small rectangle around it.
        caretOn_ = !caretOn_;
        viewport()->update(cursorRect().adjusted(-2, -1, 2, 1));
    } else if (e->timerId() == autoScroll_.timerId()) {
        const QRect r = viewport()->rect();
        // Scrolling speeds up with distance outside the viewport: one row per 10 pixels, at least
        // one. For example, 35 pixels above scrolls up 3 rows per tick.
        if (lastMousePos_.y() < r.top()) scrollRows(-std::max(1, (r.top() - lastMousePos_.y()) / 10));
        else if (lastMousePos_.y() > r.bottom()) scrollRows(std::max(1, (lastMousePos_.y() - r.bottom()) / 10));
        else autoScroll_.stop();
        const QPoint clamped(lastMousePos_.x(), std::clamp(lastMousePos_.y(), r.top(), r.bottom()));
        // After each step the cursor follows the clamped mouse point, while the anchor stays.
        cursor_ = static_cast<std::uint64_t>(positionAt(clamped));
        viewport()->update();
    } else if (e->timerId() == indexPoll_.timerId()) {
        // Polls until the document's line index is complete.
        if (doc_->indexReady()) {
            indexPoll_.stop();
            // Rows after a line whose end was not known until now.
            clampTop();
            updateScrollBars();
            viewport()->update();
        }
    } else if (e->timerId() == tripleClick_.timerId()) {
        // The time for a third click has passed.
        tripleClick_.stop();
    } else {
        QAbstractScrollArea::timerEvent(e);
    }
}

// The caret shows at once and toggles every half flash period. Without focus, or with a flash time
// of 0 or less, it stays steady.
void BigTextEdit::restartBlink() {
    caretOn_ = true;
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && flash > 0) blink_.start(flash / 2, this);
    else blink_.stop();
}

void BigTextEdit::focusInEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusInEvent(e);
    restartBlink();
    viewport()->update();
}

void BigTextEdit::focusOutEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusOutEvent(e);
    blink_.stop();
    caretOn_ = false;
    viewport()->update();
}

// ---- menus, drops, enter ----------------------------------------------------------

void BigTextEdit::contextMenuEvent(QContextMenuEvent* e) {
    QPoint global = e->globalPos();
    // Opened from the keyboard, the menu appears at the caret instead of the mouse position.
    if (e->reason() == QContextMenuEvent::Keyboard) global = viewport()->mapToGlobal(cursorRect().center());
    emit contextMenuWanted(global, mapFromGlobal(global));
    e->accept();
}

void BigTextEdit::dragEnterEvent(QDragEnterEvent* e) {
    // Only drags that carry local files are accepted, and only as copies.
    if (HasLocalFiles(e->mimeData())) AcceptAsCopy(e);
    else e->ignore();
}

void BigTextEdit::dragMoveEvent(QDragMoveEvent* e) {
    if (HasLocalFiles(e->mimeData())) AcceptAsCopy(e);
    else e->ignore();
}

// Only local file paths are collected, and they are emitted only when AcceptAsCopy accepts the
// drop.
void BigTextEdit::dropEvent(QDropEvent* e) {
    QStringList paths;
    if (e->mimeData() && e->mimeData()->hasUrls())
        for (const QUrl& u : e->mimeData()->urls())
            if (u.isLocalFile()) paths.append(u.toLocalFile());
    if (paths.isEmpty()) {
        e->ignore();
        return;
    }
    if (AcceptAsCopy(e))
        emit filesDropped(paths);
}

void BigTextEdit::enterEvent(QEnterEvent* e) {
    QAbstractScrollArea::enterEvent(e);
    emit mouseEntered();
}

// ---- input methods ----------------------------------------------------------------

void BigTextEdit::inputMethodEvent(QInputMethodEvent* e) {
    // When read-only, the event is ignored, so nothing is committed or shown as preedit.
    if (readOnly_) {
        e->ignore();
        return;
    }
    const QString commit = e->commitString();
    // A commit string, or a replacement of text around the cursor, becomes one user edit.
    if (!commit.isEmpty() || e->replacementLength() > 0) {
        std::uint64_t from = std::min(anchor_, cursor_), to = std::max(anchor_, cursor_);
        // With no selection, the replacement range is in UTF-16 units relative to the cursor and
        // is converted to byte offsets. For example, start -2 and length 2 with the cursor at unit
        // 10 replace units 8 to 10.
        if (e->replacementLength() > 0 && from == to) {
            const long long at = static_cast<long long>(doc_->utf16Offset(cursor_)) + e->replacementStart();
            from = doc_->byteOffset(static_cast<std::uint64_t>(std::max(0LL, at)));
            to = doc_->byteOffset(static_cast<std::uint64_t>(std::max(0LL, at + e->replacementLength())));
        }
        const QByteArray bytes = commit.toUtf8();
        edit(from, to - from, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), true, false);
    }
    const QString preedit = e->preeditString();
    // The preedit cursor defaults to the end of the string and follows a Cursor attribute, clamped
    // into the string.
    int preeditCursor = preedit.size();
    for (const QInputMethodEvent::Attribute& a : e->attributes())
        if (a.type == QInputMethodEvent::Cursor) preeditCursor = std::clamp(a.start, 0, static_cast<int>(preedit.size()));
    if (preedit != preedit_ || preeditCursor != preeditCursor_) {
        // The layout of the cursor's block includes the preedit, so it is forgotten and laid out
        // again with the new preedit.
        cache_->forget(blockAt(cursor_).start);
        preedit_ = preedit;
        // An empty preedit has its cursor at 0.
        preeditCursor_ = preedit.isEmpty() ? 0 : preeditCursor;
        cache_->forget(blockAt(cursor_).start);
        ensureCursorVisible();
    }
    viewport()->update();
    e->accept();
}

// Queries that need no layout are answered first. The rest come from the laid-out block around the
// cursor, in UTF-16 units of its shown text.
QVariant BigTextEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
    case Qt::ImEnabled:
        return !readOnly_;
    case Qt::ImHints:
        return static_cast<int>(Qt::ImhMultiLine);
    case Qt::ImFont:
        return font();
    case Qt::ImCursorRectangle:
        return cursorRect().translated(viewport()->pos());
    case Qt::ImAbsolutePosition:
        return static_cast<qlonglong>(doc_->utf16Offset(cursor_));
    default:
        break;
    }
    auto laid = laidOutAt(cursor_);
    QString shown = laid->layout.text();
    const int cu = laid->unitOf(cursor_);
    switch (query) {
    case Qt::ImCursorPosition:
        return cu;
    case Qt::ImAnchorPosition:
        // An anchor outside the block is reported at the block's start or end.
        if (anchor_ < laid->block.start) return 0;
        if (anchor_ > laid->block.end) return laid->units();
        return laid->unitOf(anchor_);
    case Qt::ImSurroundingText:
        return shown;
    case Qt::ImTextBeforeCursor:
        return shown.left(cu);
    case Qt::ImTextAfterCursor:
        return shown.mid(cu);
    case Qt::ImCurrentSelection: {
        const std::uint64_t s0 = std::min(anchor_, cursor_), s1 = std::max(anchor_, cursor_);
        // A selection over 1 MiB (1 << 20 bytes) is reported as empty.
        if (s1 - s0 > (1u << 20)) return QString();
        const std::string bytes = doc_->read(s0, s1 - s0);
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

void BigTextEdit::notifyAccessibleCursor() {
    if (!QAccessible::isActive()) return;
    // The offset is capped at INT_MAX to fit the event's int position.
    QAccessibleTextCursorEvent ev(this, static_cast<int>(std::min<std::uint64_t>(INT_MAX, doc_->utf16Offset(cursor_))));
    QAccessible::updateAccessibility(&ev);
}

// The text changed from `at` on, too much to spell out. The platform bridges
// read the texts of an update event, so it is one, with none.
void BigTextEdit::notifyAccessibleWholesaleChange(int at) {
    QAccessibleTextUpdateEvent ev(this, at, QString(), QString());
    QAccessible::updateAccessibility(&ev);
}

} // namespace platform::textedit
