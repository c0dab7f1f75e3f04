/*
 * Maps byte positions in the document to laid-out blocks and screen rows, and back again. blockAt
 * cuts the text into blocks, each a whole line or a segment of a line longer than longLine_.
 * laidOut decodes a block, lays it out with QTextLayout and caches it under its start byte. A row
 * is {block start, row within the block} when wrapping and {line start, 0} when not, and the row
 * functions walk and resolve rows through those layouts. Caret rectangles and hit tests count rows
 * from top_.
 */
#include "platform/ui/textedit/BigTextEditLayout.h"

#include "platform/textedit/TextDocument.h"

#include <QFontMetricsF>
#include <QTextCharFormat>

namespace platform::textedit {

// ---- blocks and layouts ---------------------------------------------------

BigTextEdit::Block BigTextEdit::blockAt(std::uint64_t pos) const {
    const std::uint64_t size = doc_->size();
    pos = std::min(pos, size);
    const std::uint64_t ls = doc_->lineStart(pos);
    // after gives the start of the line after the one ending at le, or kNone when le is the end of
    // the text.
    const auto after = [&](std::uint64_t le) { return le < size ? le + static_cast<std::uint64_t>(doc_->breakLength(le)) : kNone; };
    // The search for the line's end looks no further than longLine_ bytes, and a line that fits is
    // a single block.
    std::uint64_t le = doc_->lineEndWithin(ls, longLine_);
    if (le - ls <= longLine_) return Block{ls, le, after(le), ls};
    // A long line: only an end within reach of pos's segment matters, so while the
    // index is being built it is looked for there, not over the whole line.
    if (pos > ls && doc_->byteAt(pos - 1) == '\r') --pos; // inside the CR LF that ends the line
    // When the end is not found within the limit, it is searched for only from the start of pos's
    // segment, over one segment plus four bytes.
    if (le == TextDocument::kFar) le = doc_->lineEndWithin(ls + (pos - ls) / segment_ * segment_, segment_ + 4);
    // Segment k starts k*segment_ bytes into the line, moved forward to a character start.
    const auto segStart = [&](std::uint64_t k) {
        if (k == 0) return ls;
        std::uint64_t q = ls + k * segment_;
        if (q >= le) return le;
        // A cut never splits a UTF-8 character: q moves past up to three continuation bytes. If a
        // 3-byte character starts one byte before the cut, q moves forward by two.
        for (int i = 0; i < 3 && q < le && IsUtf8Continuation(doc_->byteAt(q)); ++i) ++q;
        return q;
    };
    std::uint64_t k = (pos - ls) / segment_;
    // At the line's end, pos belongs to the last segment and not to an empty one after it. For an
    // 8192-byte line with segment_ 4096, k is 8191/4096 = 1 rather than 2.
    if (pos == le) k = (le - ls - 1) / segment_;
    std::uint64_t s = segStart(k);
    // The shifted start of segment k can lie after pos when pos is inside a character straddling
    // the cut; pos then belongs to segment k-1.
    if (s > pos) s = segStart(--k);
    const std::uint64_t e = segStart(k + 1);
    // A segment's next is the following segment of the same line, or the next line's start after
    // the last segment.
    return Block{s, e, e < le ? e : after(le), ls};
}

// Returns the cached layout and marks it used in this paint. On a miss it first trims the cache,
// then builds the layout for blockAt(blockStart) and caches it under that block's own start.
std::shared_ptr<BigTextEdit::Laid> BigTextEdit::laidOut(std::uint64_t blockStart) const {
    auto it = cache_->map.find(blockStart);
    if (it != cache_->map.end()) {
        it->second->used = cache_->generation;
        return it->second;
    }
    cache_->trim();

    auto laid = std::make_shared<Laid>();
    laid->block = blockAt(blockStart);
    std::string bytes;
    doc_->read(laid->block.start, laid->block.end - laid->block.start, bytes);
    QString shown;
    // Fills byteOf, which maps each UTF-16 unit back to its byte offset, and lists the control
    // characters with their units.
    DecodeForDisplay(bytes, shown, laid->byteOf, laid->controls);

    QTextLayout& layout = laid->layout;
    layout.setText(shown);
    layout.setFont(font());
    layout.setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(wrap_ ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setTabStopDistance(charWidth_ * 8);
    layout.setTextOption(option);
    // Each control character's letter spacing is set to its name's width in the small font, plus
    // 4, minus the advance of a no-break space, and never below 0. This widens its cell enough for
    // the name box painting draws.
    if (!laid->controls.empty()) {
        QList<QTextLayout::FormatRange> widened;
        widened.reserve(static_cast<qsizetype>(laid->controls.size()));
        const QFontMetricsF small(controlFont_);
        const qreal space = QFontMetricsF(font()).horizontalAdvance(QChar(0x00A0));
        for (const ControlMark& c : laid->controls) {
            QTextCharFormat format;
            format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
            format.setFontLetterSpacing(std::max<qreal>(0, small.horizontalAdvance(QLatin1String(ControlName(c.code))) + 4 - space));
            widened.append(QTextLayout::FormatRange{c.unit, 1, format});
        }
        layout.setFormats(widened);
    }
    // Only the block holding the caret carries the input method's preedit text, placed at the
    // caret's unit.
    if (!preedit_.isEmpty() && blockAt(cursor_).start == laid->block.start) {
        laid->preeditAt = laid->unitOf(cursor_);
        layout.setPreeditArea(laid->preeditAt, preedit_);
    }
    // Unwrapped, a width of 1e7 keeps each block on a single line.
    const qreal width = wrap_ ? wrapWidth() : 1e7;
    layout.beginLayout();
    int rows = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, rows * rowHeight_));
        laid->width = std::max(laid->width, line.naturalTextWidth());
        ++rows;
    }
    layout.endLayout();
    laid->rows = std::max(rows, 1);
    // Wrapped blocks feed the rows-per-byte estimate used for the scroll bar. A 99-byte block laid
    // out in 3 rows adds 100 bytes and 2 extra rows.
    if (wrap_) {
        seenBytes_ += static_cast<double>(laid->block.end - laid->block.start + 1);
        seenExtraRows_ += laid->rows - 1;
    }
    laid->used = cache_->generation;
    // emplace never replaces an existing entry, and bytes grows only when it inserts, so the count
    // stays that of the entries held.
    if (cache_->map.emplace(laid->block.start, laid).second) cache_->bytes += laid->block.end - laid->block.start;
    return laid;
}

// Layouts that callers still hold through shared_ptr stay valid; only the cache lets go of them.
void BigTextEdit::dropLayouts() const {
    cache_->map.clear();
    cache_->bytes = 0;
}

// ---- rows -------------------------------------------------------------------

BigTextEdit::Row BigTextEdit::rowOf(std::uint64_t pos) const {
    // Wrapped, the row is the first QTextLine whose text runs past pos's unit. A position at the
    // block's very end falls to the last row.
    if (!wrap_) return Row{doc_->lineStart(std::min(pos, doc_->size())), 0};
    auto laid = laidOutAt(pos);
    const int u = laid->unitOf(pos);
    int sub = laid->rows - 1;
    for (int i = 0; i < laid->layout.lineCount(); ++i) {
        const QTextLine line = laid->layout.lineAt(i);
        if (u < line.textStart() + line.textLength()) {
            sub = i;
            break;
        }
    }
    return Row{laid->block.start, sub};
}

bool BigTextEdit::nextRow(Row& r) const {
    if (!wrap_) {
        // A line whose end the index does not know yet is the last row known.
        const std::uint64_t le = doc_->lineEndWithin(r.item);
        // Unwrapped, a line that reaches the end of the text has no row after it.
        if (le >= doc_->size()) return false;
        r = Row{le + static_cast<std::uint64_t>(doc_->breakLength(le)), 0};
        return true;
    }
    auto laid = laidOut(r.item);
    if (r.sub + 1 < laid->rows) {
        ++r.sub;
        return true;
    }
    if (laid->block.next == kNone) return false;
    r = Row{laid->block.next, 0};
    return true;
}

bool BigTextEdit::prevRow(Row& r) const {
    if (!wrap_) {
        if (r.item == 0) return false;
        r = Row{doc_->lineStart(r.item - 1), 0};
        return true;
    }
    if (r.sub > 0) {
        --r.sub;
        return true;
    }
    if (r.item == 0) return false;
    // Going back from a block's first row lands on the last row of the block holding the byte
    // before r.item.
    auto laid = laidOut(blockAt(r.item - 1).start);
    r = Row{laid->block.start, laid->rows - 1};
    return true;
}

std::uint64_t BigTextEdit::rowStart(const Row& r) const {
    if (!wrap_) return r.item;
    auto laid = laidOut(r.item);
    // A row index beyond the layout's lines maps to the block start.
    if (r.sub >= laid->layout.lineCount()) return laid->block.start;
    return laid->posOf(laid->layout.lineAt(r.sub).textStart());
}

std::uint64_t BigTextEdit::rowEndPos(const Row& r) const {
    if (!wrap_) return doc_->lineEnd(r.item);
    auto laid = laidOut(r.item);
    const bool lastRow = r.sub + 1 >= laid->rows;
    // lineEnds is true when the block ends its line or the text, since next differs from end only
    // across a line break. Only then is the last row's end the block end. Otherwise the end steps
    // back one cursor position, so that rowOf does not map the result to the following row.
    const bool lineEnds = laid->block.next != laid->block.end || laid->block.end == doc_->size();
    if (lastRow && lineEnds) return laid->block.end;
    const QTextLine line = laid->layout.lineAt(r.sub);
    const int end = line.textStart() + line.textLength();
    return laid->posOf(laid->layout.previousCursorPosition(end));
}

std::uint64_t BigTextEdit::hitRow(const Row& r, qreal x) const {
    if (wrap_) {
        auto laid = laidOut(r.item);
        if (laid->layout.lineCount() == 0) return laid->block.start;
        const QTextLine line = laid->layout.lineAt(std::min(r.sub, laid->layout.lineCount() - 1));
        int u = line.xToCursor(x);
        const int end = line.textStart() + line.textLength();
        const bool lastRow = r.sub + 1 >= laid->rows;
        const bool lineEnds = laid->block.next != laid->block.end || laid->block.end == doc_->size();
        // A hit past a row's text gets the same step back, unless the row ends its line.
        if (u >= end && !(lastRow && lineEnds) && end > line.textStart())
            u = laid->layout.previousCursorPosition(end);
        return laid->posOf(u);
    }
    const std::uint64_t le = doc_->lineEndWithin(r.item);
    std::uint64_t at = r.item;
    // For a long unwrapped line, x first picks a segment at charWidth_ per byte; that segment's
    // layout then finds the position at x relative to the segment's left edge.
    if (le - r.item > longLine_) {
        const qreal column = std::max<qreal>(0, x) / charWidth_;
        at = std::min<std::uint64_t>(le, r.item + static_cast<std::uint64_t>(column));
    }
    auto laid = laidOutAt(at);
    const qreal segX = static_cast<qreal>(laid->block.start - r.item) * charWidth_;
    return laid->posOf(laid->layout.lineAt(0).xToCursor(x - segX));
}

qreal BigTextEdit::xOf(std::uint64_t pos) const {
    auto laid = laidOutAt(pos);
    int u = laid->unitOf(pos);
    if (laid->preeditAt >= 0 && u >= laid->preeditAt) u += preeditCursor_;
    const QTextLine line = laid->layout.lineForTextPosition(u);
    const qreal x = line.isValid() ? line.cursorToX(u) : 0;
    if (wrap_) return x;
    // Unwrapped, a position in a later segment adds the segment's offset at charWidth_ per byte,
    // matching where painting placed it.
    return static_cast<qreal>(laid->block.start - laid->block.lineStart) * charWidth_ + x;
}

// fullRows rounds down and counts only whole rows, while visibleRows rounds up. With a 100-pixel
// viewport and 16-pixel rows they give 6 and 7.
int BigTextEdit::fullRows() const {
    return std::max(1, static_cast<int>((viewport()->height() - kTopMargin) / rowHeight_));
}

int BigTextEdit::visibleRows() const {
    return std::max(1, static_cast<int>(std::ceil((viewport()->height() - kTopMargin) / rowHeight_)));
}

// Gives the start of the break ending the previous line: two bytes back for CR LF, else one.
// Callers pass a lineStart above 0.
std::uint64_t BigTextEdit::lineBreakBefore(std::uint64_t lineStart) const {
    if (lineStart >= 2 && doc_->byteAt(lineStart - 1) == '\n' && doc_->byteAt(lineStart - 2) == '\r') return lineStart - 2;
    return lineStart - 1;
}

std::uint64_t BigTextEdit::nextCharPos(std::uint64_t pos, bool words) const {
    if (pos >= doc_->size()) return doc_->size();
    // A line break is stepped over whole.
    if (const int bl = doc_->breakLength(pos)) return pos + static_cast<std::uint64_t>(bl);
    auto laid = laidOutAt(pos);
    const int u = laid->unitOf(pos);
    const int next = laid->layout.nextCursorPosition(u, words ? QTextLayout::SkipWords : QTextLayout::SkipCharacters);
    const std::uint64_t to = laid->posOf(next);
    // When the layout has no cursor position ahead in this block, the result is the block's end if
    // it lies ahead, else one byte on, capped at the text size.
    return to > pos ? to : std::min(doc_->size(), laid->block.end > pos ? laid->block.end : pos + 1);
}

std::uint64_t BigTextEdit::prevCharPos(std::uint64_t pos, bool words) const {
    if (pos == 0) return 0;
    auto laid = laidOutAt(pos);
    if (pos == laid->block.start) {
        // At a line start, the previous position is the start of the break before it. At any other
        // segment start, the segment before is consulted instead.
        if (pos == laid->block.lineStart) return lineBreakBefore(pos);
        laid = laidOutAt(pos - 1);
    }
    const int u = laid->unitOf(pos);
    const int prev = laid->layout.previousCursorPosition(u, words ? QTextLayout::SkipWords : QTextLayout::SkipCharacters);
    const std::uint64_t to = laid->posOf(prev);
    return to < pos ? to : laid->block.start;
}


// ---- caret geometry -----------------------------------------------------------

QRect BigTextEdit::cursorRect() const { return rectAt(cursor_); }

QRect BigTextEdit::rectAt(std::uint64_t pos) const {
    const Row cr = rowOf(pos);
    qreal y;
    // A row above the view gets a y one row above the top margin.
    if (rowBefore(cr, top_)) {
        y = kTopMargin - rowHeight_;
    } else {
        Row r = top_;
        int n = 0;
        const int limit = visibleRows() + 1;
        while (!(r == cr) && n < limit && nextRow(r)) ++n;
        y = kTopMargin + n * rowHeight_;
    }
    const qreal x = kMargin + xOf(pos) - (wrap_ ? 0 : hscroll_);
    return QRect(static_cast<int>(x), static_cast<int>(y), 1, static_cast<int>(rowHeight_));
}

qint64 BigTextEdit::positionAt(QPoint viewportPos) const {
    const qreal dy = viewportPos.y() - kTopMargin;
    // Points above the top margin give a negative count and walk up from top_. Either walk stops
    // at the text's ends, so a point below the last row hits the last row.
    long long rows = static_cast<long long>(std::floor(dy / rowHeight_));
    Row r = top_;
    for (; rows > 0; --rows)
        if (!nextRow(r)) break;
    for (; rows < 0; ++rows)
        if (!prevRow(r)) break;
    const qreal x = viewportPos.x() - kMargin + (wrap_ ? 0 : hscroll_);
    return static_cast<qint64>(hitRow(r, x));
}

qint64 BigTextEdit::firstVisiblePosition() const { return static_cast<qint64>(rowStart(top_)); }

} // namespace platform::textedit
