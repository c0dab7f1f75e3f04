// A plain-text editing area for texts of any size: keeps the bytes exactly
// (CR LF, lone CR, NUL, BOM), lays out and paints only what is visible, and
// leaves menus and drops to its owner through signals.
#pragma once

#include "platform/data/MemoryBlock.h"
#include "platform/textedit/EditHistory.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QPoint>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QTextLayout;

namespace platform::textedit {

class TextDocument;

class BigTextEdit : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit BigTextEdit(QWidget* parent = nullptr);
    ~BigTextEdit() override;

    // Replaces the whole text; not a user edit: no textEdited, undo history cleared.
    void setText(platform::MemoryBlock utf8);
    // The bytes set, the same block while unedited; at most one copy after edits.
    platform::MemoryBlock text() const;
    platform::MemoryBlock selectedText() const;
    // asUserEdit: reported through textEdited. Either way the change can be undone.
    void replaceSelection(std::string_view utf8, bool asUserEdit);
    void selectAll();

    void setWordWrap(bool wrap);
    bool wordWrap() const { return wrap_; }
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }
    qint64 byteLength() const;

    // Caret and selection as byte offsets (the caret is the selection's moving end).
    qint64 cursorPosition() const { return static_cast<qint64>(cursor_); }
    qint64 anchorPosition() const { return static_cast<qint64>(anchor_); }
    void setSelection(qint64 anchor, qint64 cursor);
    bool hasSelection() const { return anchor_ != cursor_; }

    bool isUndoAvailable() const { return history_.canUndo(); }
    bool isRedoAvailable() const { return history_.canRedo(); }
    void undo();
    void redo();
    void cut();
    void copy() const;
    void paste();

    const TextDocument& document() const { return *doc_; }
    // Where the caret is drawn, in the viewport's coordinates.
    QRect cursorRect() const;
    // Byte offset under a point of the viewport.
    qint64 positionAt(QPoint viewportPos) const;
    // Byte offset of the first character in the top visible row.
    qint64 firstVisiblePosition() const;

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    void textEdited();
    void contextMenuWanted(QPoint globalPos, QPoint localPos);
    void filesDropped(QStringList nativePaths);
    void mouseEntered();

protected:
    // Every event of the area and of its viewport; an exception thrown while
    // handling one (memory that ran out) is reported and goes no further into Qt.
    bool event(QEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class BigTextEditAccessible;

    // A run of bytes laid out as one QTextLayout: a whole line, or a segment of a very long one.
    struct Block {
        std::uint64_t start = 0;
        std::uint64_t end = 0;       // where its text ends (a break or the next segment)
        std::uint64_t next = 0;      // start of the following block; == kNone on the last
        std::uint64_t lineStart = 0; // start of the line it belongs to
    };
    struct Laid;
    struct Row {
        std::uint64_t item = 0; // wrapped: block start; unwrapped: line start
        int sub = 0;            // row within a wrapped block
        bool operator==(const Row& o) const { return item == o.item && sub == o.sub; }
    };
    static constexpr std::uint64_t kNone = ~std::uint64_t(0);

    Block blockAt(std::uint64_t pos) const;
    std::shared_ptr<Laid> laidOut(std::uint64_t blockStart) const;
    std::shared_ptr<Laid> laidOutAt(std::uint64_t pos) const { return laidOut(blockAt(pos).start); }
    void dropLayouts() const;

    Row rowOf(std::uint64_t pos) const;
    bool nextRow(Row& r) const;
    bool prevRow(Row& r) const;
    std::uint64_t rowStart(const Row& r) const;
    std::uint64_t hitRow(const Row& r, qreal x) const; // x in content coordinates
    qreal xOf(std::uint64_t pos) const;                // content x of a caret position
    int fullRows() const;
    int visibleRows() const;
    bool rowBefore(const Row& a, const Row& b) const { return rowStart(a) < rowStart(b); }

    std::uint64_t nextCharPos(std::uint64_t pos, bool words) const;
    std::uint64_t prevCharPos(std::uint64_t pos, bool words) const;
    std::uint64_t rowEndPos(const Row& r) const;
    std::uint64_t lineBreakBefore(std::uint64_t lineStart) const;

    struct PaintPass;
    void paintWrapped(const PaintPass& pass);
    void paintUnwrapped(const PaintPass& pass);
    void drawBlock(const PaintPass& pass, const Laid& laid, QPointF origin);
    void drawControlNames(const PaintPass& pass, const Laid& laid, QPointF origin);

    void moveCursor(std::uint64_t pos, bool keepAnchor, bool keepX = false);
    void moveVertically(long long rows, bool select);
    // Each true when the key was theirs.
    bool commandKey(QKeyEvent* e);
    bool moveKey(QKeyEvent* e);
    bool editKey(QKeyEvent* e);
    void applyReplace(std::uint64_t pos, std::uint64_t len, std::string_view bytes, const std::vector<Span>* spans = nullptr);
    void afterEdit(bool user);
    // Replaces [pos, pos+len) with `bytes`, or with `spans`: pieces the text keeps as they are.
    void edit(std::uint64_t pos, std::uint64_t len, std::string_view bytes, bool user, bool typing,
              const std::vector<Span>* spans = nullptr);
    void deleteSelectionOr(std::uint64_t from, std::uint64_t to);
    void insertTyped(std::string_view bytes, bool typing);
    void selectWordAt(std::uint64_t pos);
    void selectLineAt(std::uint64_t pos);

    void ensureCursorVisible();
    void ensureVisible(std::uint64_t pos);
    QRect rectAt(std::uint64_t pos) const; // caret-sized box at a position, viewport coordinates
    void clampTop();
    void scrollRows(long long n);
    void scrollToEnd();
    void updateScrollBars();
    void onVerticalValue(int value);
    std::uint64_t estimatedRow(std::uint64_t pos) const;
    Row rowAtEstimate(std::uint64_t value) const;
    double charsPerRow() const;
    double extraRowsPerByte() const;
    void resetRowStatistics();
    void restartBlink();
    void relayoutAll();
    void updateMetrics();
    qreal wrapWidth() const;
    qreal widestLineInView() const;
    void notifyAccessibleCursor();
    void notifyAccessibleWholesaleChange(int at);

    std::unique_ptr<TextDocument> doc_;
    std::uint64_t cursor_ = 0;
    std::uint64_t anchor_ = 0;
    qreal preferredX_ = -1;
    Row top_;
    qreal hscroll_ = 0; // content x at the viewport's left edge (unwrapped)
    qreal hScale_ = 1;  // content pixels per horizontal scroll bar unit
    qreal widestInView_ = 0; // unwrapped: the widest line in view (or the caret's x when further)
    bool wrap_ = false;
    bool readOnly_ = false;
    bool caretOn_ = true;
    bool syncingBars_ = false;
    int lastVValue_ = 0;
    qreal rowHeight_ = 16;
    qreal charWidth_ = 8;
    QFont controlFont_;
    std::uint64_t longLine_ = 16384;
    std::uint64_t segment_ = 4096;
    mutable double seenBytes_ = 0;     // bytes of the wrapped blocks laid out since the last reset
    mutable double seenExtraRows_ = 0; // and the rows they took beyond one each
    double barsRowsPerByte_ = 0;       // the share the scroll bars were last set with
    QString preedit_;
    int preeditCursor_ = 0;

    QBasicTimer blink_;
    QBasicTimer autoScroll_;
    QBasicTimer tripleClick_;
    QBasicTimer indexPoll_;
    QPoint tripleClickPoint_;
    QPoint lastMousePos_;
    bool selectingByMouse_ = false;
    bool atEnd_ = true;
    double wheelRemainder_ = 0;

    EditHistory history_;

    struct Cache;
    mutable std::unique_ptr<Cache> cache_;
};

} // namespace platform::textedit
