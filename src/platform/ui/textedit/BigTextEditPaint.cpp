// Painting: only the rows on screen, each block drawn from its cached layout,
// control characters as their names in small boxes.
#include "platform/ui/textedit/BigTextEditLayout.h"

#include "platform/textedit/TextDocument.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace platform::textedit {

// What every block of one paint shares.
struct BigTextEdit::PaintPass {
    // The painter is borrowed from paintEvent, and the pass lives only for that one paint.
    QPainter& p;
    QRect area;
    // The rectangle the event asks to repaint; layouts clip to it, and unwrapped rows outside it
    // are skipped.
    QRect dirty;
    // s0 <= s1 always; they are equal when nothing is selected.
    std::uint64_t s0, s1; // the selection
    QTextCharFormat selected;
    // drawBlock draws the caret only in the block whose start equals this value.
    std::uint64_t caretBlock; // kNone when the caret is not drawn
};

void BigTextEdit::paintEvent(QPaintEvent* e) {
    // Bumping the generation first leaves every cached layout unused until laidOut touches it
    // during this paint. When laidOut trims the cache, only layouts this paint did not need are
    // dropped.
    ++cache_->generation;
    QPainter p(viewport());
    const QRect area = viewport()->rect();
    p.fillRect(area, palette().brush(QPalette::Base));
    p.setPen(palette().color(QPalette::Text));

    QTextCharFormat selected;
    selected.setBackground(palette().brush(QPalette::Highlight));
    selected.setForeground(palette().brush(QPalette::HighlightedText));
    // The caret shows only in its blink-on phase, with focus, and in editable text.
    const bool showCaret = caretOn_ && hasFocus() && !readOnly_;
    const PaintPass pass{p,         area, e->rect(), std::min(anchor_, cursor_), std::max(anchor_, cursor_),
                         selected, showCaret ? blockAt(cursor_).start : kNone};
    if (wrap_) paintWrapped(pass);
    else paintUnwrapped(pass);
}

void BigTextEdit::paintWrapped(const PaintPass& pass) {
    qreal y = kTopMargin;
    Row r = top_;
    for (;;) {
        auto laid = laidOut(r.item);
        // The top row may lie partway into a block, so the block is drawn shifted up by r.sub rows
        // and its earlier rows fall above the viewport. With top_ = {b, 2} and 16-pixel rows, the
        // origin is at y = 2 - 32 = -30.
        drawBlock(pass, *laid, QPointF(kMargin, y - r.sub * rowHeight_));
        // y advances only by the rows of this block that are still at or below the top.
        y += (laid->rows - r.sub) * rowHeight_;
        // Painting stops past the bottom of the viewport or after the last block of the text.
        if (y >= pass.area.height() || laid->block.next == kNone) break;
        r = Row{laid->block.next, 0};
    }
    // What was just laid out may correct the rows estimate behind the scroll bar.
    const double share = extraRowsPerByte();
    // Scroll bars are updated only when the rows-per-byte estimate moved by more than 5 percent of
    // the larger value: 0.020 to 0.022 updates, 0.020 to 0.0205 does not. The update is queued, so
    // the scroll area does not change in the middle of a paint.
    if (std::abs(share - barsRowsPerByte_) > 0.05 * std::max(share, barsRowsPerByte_))
        QMetaObject::invokeMethod(this, [this] { updateScrollBars(); }, Qt::QueuedConnection);
}

void BigTextEdit::paintUnwrapped(const PaintPass& pass) {
    const std::uint64_t size = doc_->size();
    qreal y = kTopMargin;
    std::uint64_t line = top_.item;
    for (;;) {
        const std::uint64_t le = doc_->lineEndWithin(line);
        // Skipped rows still advance y, so the rows after them stay in place.
        if (y + rowHeight_ <= pass.dirty.top() || y >= pass.dirty.bottom() + 1) {
            // Outside what needs repainting (a blinking caret, say).
        } else if (le - line <= longLine_) {
            drawBlock(pass, *laidOut(line), QPointF(kMargin - hscroll_, y));
        } else {
            // A long line is drawn from the segment holding the first visible column, taking each
            // byte as charWidth_ wide. With hscroll_ 804, kMargin 4 and charWidth_ 8, the first
            // column is 100, so drawing starts at the block holding byte line + 100.
            const qreal firstColumn = std::max<qreal>(0, hscroll_ - kMargin) / charWidth_;
            std::uint64_t b = blockAt(std::min<std::uint64_t>(le, line + static_cast<std::uint64_t>(firstColumn))).start;
            for (;;) {
                auto laid = laidOut(b);
                // Each segment is placed at its byte offset times charWidth_, the same estimate,
                // and nothing past the right edge is laid out.
                const qreal segX = kMargin - hscroll_ + static_cast<qreal>(b - line) * charWidth_;
                if (segX > pass.area.width()) break;
                drawBlock(pass, *laid, QPointF(segX, y));
                if (laid->block.end >= le) break;
                b = laid->block.end;
            }
        }
        y += rowHeight_;
        if (y >= pass.area.height() || le >= size) break;
        // The next line starts after the break, whose byte length breakLength gives.
        line = le + static_cast<std::uint64_t>(doc_->breakLength(le));
    }
    // The widest line sets the horizontal scroll range; a change is sent as a queued scroll-bar
    // update rather than being applied during the paint.
    const qreal widest = widestLineInView();
    if (widest != widestInView_) {
        widestInView_ = widest;
        QMetaObject::invokeMethod(this, [this] { updateScrollBars(); }, Qt::QueuedConnection);
    }
}

// Over the height the view has without a horizontal scroll bar, so that the
// bar showing or hiding does not change what it is measured from.
qreal BigTextEdit::widestLineInView() const {
    const qreal height = maximumViewportSize().height();
    const std::uint64_t size = doc_->size();
    qreal widest = 0;
    std::uint64_t line = top_.item;
    for (qreal y = kTopMargin; y < height; y += rowHeight_) {
        // A line whose end is not known yet is taken to run to the end of the text.
        const std::uint64_t le = doc_->lineEndWithin(line);
        // Long lines are not laid out to be measured: their width is estimated as bytes times
        // charWidth_, the same estimate painting places segments by.
        widest = std::max(widest, le - line <= longLine_ ? laidOut(line)->width
                                                         : static_cast<qreal>(std::min(le, size) - line) * charWidth_);
        if (le >= size) break;
        line = le + static_cast<std::uint64_t>(doc_->breakLength(le));
    }
    return widest;
}

// The selection is clipped to this block and converted to UTF-16 units of the shown text. Qt then
// draws it as a highlighted format range, so a selection 5..50 over a block 40..90 highlights from
// unitOf(40) to unitOf(50).
void BigTextEdit::drawBlock(const PaintPass& pass, const Laid& laid, QPointF origin) {
    QList<QTextLayout::FormatRange> ranges;
    if (pass.s1 > pass.s0 && pass.s1 > laid.block.start && pass.s0 < laid.block.end) {
        const int u0 = laid.unitOf(std::max(pass.s0, laid.block.start));
        const int u1 = laid.unitOf(std::min(pass.s1, laid.block.end));
        if (u1 > u0) ranges.append(QTextLayout::FormatRange{u0, u1 - u0, pass.selected});
    }
    laid.layout.draw(&pass.p, origin, ranges, QRectF(pass.dirty));
    if (!laid.controls.empty()) drawControlNames(pass, laid, origin);
    if (pass.caretBlock == laid.block.start) {
        int u = laid.unitOf(cursor_);
        // Units at or after a preedit string's insertion point shift by preeditCursor_, placing
        // the caret inside the preedit text.
        if (laid.preeditAt >= 0 && u >= laid.preeditAt) u += preeditCursor_;
        laid.layout.drawCursor(&pass.p, origin, u, 1);
    }
}

// Over each control character's widened cell, draws a filled rounded box holding its name in the
// background colour. Inside the selection the colours swap, so the box still stands out against
// the highlight.
void BigTextEdit::drawControlNames(const PaintPass& pass, const Laid& laid, QPointF origin) {
    QPainter& p = pass.p;
    const QRect& area = pass.area;
    // Saving and restoring keeps the pen, brush and font that later blocks draw with.
    p.save();
    p.setFont(controlFont_);
    for (const ControlMark& c : laid.controls) {
        const QTextLine line = laid.layout.lineForTextPosition(c.unit);
        if (!line.isValid()) continue;
        const qreal y = origin.y() + line.y();
        // Marks whose row or cell lies wholly outside the viewport are skipped.
        if (y > area.bottom() || y + line.height() < area.top()) continue;
        const qreal x0 = origin.x() + line.cursorToX(c.unit);
        if (x0 > area.right()) continue;
        const qreal x1 = origin.x() + line.cursorToX(c.unit + 1);
        if (x1 < area.left()) continue;
        // The box is inset by one pixel at each side and two at top and bottom, and is at least 4
        // pixels wide.
        const QRectF box(x0 + 1, y + 2, std::max<qreal>(4, x1 - x0 - 2), line.height() - 4);
        const std::uint64_t at = laid.posOf(c.unit);
        // A mark counts as selected when its byte lies in [s0, s1).
        const bool inSelection = at >= pass.s0 && at < pass.s1;
        p.setPen(Qt::NoPen);
        p.setBrush(palette().brush(inSelection ? QPalette::HighlightedText : QPalette::Text));
        p.drawRoundedRect(box, 2, 2);
        p.setPen(palette().color(inSelection ? QPalette::Highlight : QPalette::Base));
        p.drawText(box, Qt::AlignCenter, QLatin1String(ControlName(c.code)));
    }
    p.restore();
}

} // namespace platform::textedit
