#include "platform/ui/textedit/BigTextEditLayout.h"

#include "platform/textedit/TextDocument.h"

#include <QScrollBar>

#include <climits>
#include <cmath>

namespace platform::textedit {

// ---- scrolling --------------------------------------------------------------

double BigTextEdit::charsPerRow() const {
    return std::max(1.0, (viewport()->width() - 2 * kMargin) / charWidth_);
}

// The scrollbar counts rows: exactly (lines) without wrap. Wrapped, each line
// is one row plus its extra rows, estimated as a share of its bytes; the share
// is learnt from the blocks laid out so far, so the estimate corrects itself as
// the user moves through the text. For a given share it grows with the
// position, so positions and scrollbar values map both ways.
std::uint64_t BigTextEdit::estimatedRow(std::uint64_t pos) const {
    const std::uint64_t line = doc_->lineOf(pos);
    if (!wrap_) return line;
    return line + static_cast<std::uint64_t>(static_cast<double>(pos) * extraRowsPerByte());
}

double BigTextEdit::extraRowsPerByte() const {
    if (seenBytes_ >= 4096) return seenExtraRows_ / seenBytes_;
    return 1.0 / charsPerRow();
}

void BigTextEdit::resetRowStatistics() {
    seenBytes_ = 0;
    seenExtraRows_ = 0;
}

BigTextEdit::Row BigTextEdit::rowAtEstimate(std::uint64_t value) const {
    if (!wrap_) return Row{doc_->startOfLine(value), 0};
    std::uint64_t lo = 0, hi = doc_->size();
    while (lo < hi) {
        const std::uint64_t mid = lo + (hi - lo) / 2;
        if (estimatedRow(mid) >= value) hi = mid;
        else lo = mid + 1;
    }
    return rowOf(lo);
}

void BigTextEdit::clampTop() {
    Row r = top_;
    const int full = fullRows();
    int n = 1;
    while (n < full && nextRow(r)) ++n;
    Row after = r;
    atEnd_ = !nextRow(after);
    while (n < full && prevRow(top_)) ++n;
    if (top_.item == 0 && top_.sub == 0) atEnd_ = atEnd_ || n < full;
}

void BigTextEdit::scrollRows(long long n) {
    if (n > 0) {
        Row r = top_;
        for (long long i = 0; i < n; ++i) {
            Row probe = r;
            if (!nextRow(probe)) break;
            r = probe;
        }
        top_ = r;
    } else {
        for (long long i = 0; i < -n; ++i)
            if (!prevRow(top_)) break;
    }
    clampTop();
    updateScrollBars();
    viewport()->update();
}

void BigTextEdit::scrollToEnd() {
    top_ = rowOf(doc_->size());
    clampTop();
}

void BigTextEdit::updateScrollBars() {
    syncingBars_ = true;
    QScrollBar* v = verticalScrollBar();
    const int full = fullRows();
    barsRowsPerByte_ = extraRowsPerByte();
    std::uint64_t total, topRow;
    if (doc_->indexReady()) {
        total = wrap_ ? estimatedRow(doc_->size()) + 1 : doc_->lineCount();
        topRow = estimatedRow(rowStart(top_));
    } else {
        // The text is still being indexed: rows are guessed from those on screen
        // until the index is there, which the poll below waits for.
        const std::uint64_t top = rowStart(top_);
        Row r = top_;
        int n = 1;
        while (n < full && nextRow(r)) ++n;
        const double bytesPerRow =
            n > 1 ? std::max(1.0, static_cast<double>(rowStart(r) - top) / (n - 1)) : static_cast<double>(doc_->size() + 1);
        total = static_cast<std::uint64_t>(static_cast<double>(doc_->size()) / bytesPerRow) + 1;
        topRow = static_cast<std::uint64_t>(static_cast<double>(top) / bytesPerRow);
        if (!indexPoll_.isActive()) indexPoll_.start(10, this);
    }
    const long long maxV = std::clamp<long long>(static_cast<long long>(total) - full, 0, INT_MAX - 1);
    v->setRange(0, static_cast<int>(maxV));
    v->setPageStep(full);
    v->setSingleStep(1);
    long long value = static_cast<long long>(topRow);
    if (atEnd_ && !(top_.item == 0 && top_.sub == 0)) value = maxV;
    value = std::min(value, maxV);
    if (value == maxV && !atEnd_ && maxV > 0) value = maxV - 1;
    v->setValue(static_cast<int>(value));
    lastVValue_ = static_cast<int>(value);

    QScrollBar* h = horizontalScrollBar();
    if (wrap_) {
        h->setRange(0, 0);
    } else {
        // Scroll bars count in int: a line wider than that scrolls in coarser units.
        // The range follows the widest line in view: it shrinks with the text, and
        // a view scrolled past the new end moves back to it.
        const qreal content = widestInView_ + 2 * kMargin + charWidth_;
        hScale_ = content > 1e9 ? content / 1e9 : 1.0;
        const int maxH = static_cast<int>(std::ceil(std::max<qreal>(0, content - viewport()->width()) / hScale_));
        if (hscroll_ > maxH * hScale_) {
            hscroll_ = maxH * hScale_;
            viewport()->update();
        }
        h->setRange(0, maxH);
        h->setPageStep(std::max(1, static_cast<int>(viewport()->width() / hScale_)));
        h->setSingleStep(std::max(1, static_cast<int>(std::ceil(charWidth_ * 2 / hScale_))));
        h->setValue(static_cast<int>(std::llround(hscroll_ / hScale_)));
    }
    syncingBars_ = false;
}

void BigTextEdit::onVerticalValue(int value) {
    if (syncingBars_) return;
    const int delta = value - lastVValue_;
    QScrollBar* v = verticalScrollBar();
    if (std::abs(delta) <= v->pageStep() && wrap_) {
        scrollRows(delta);
        return;
    }
    if (value >= v->maximum() && value > 0) {
        scrollToEnd();
    } else {
        top_ = rowAtEstimate(static_cast<std::uint64_t>(std::max(0, value)));
        clampTop();
    }
    updateScrollBars();
    viewport()->update();
}

void BigTextEdit::scrollContentsBy(int, int) {
    if (syncingBars_) return;
    const qreal x = horizontalScrollBar()->value() * hScale_;
    if (!wrap_ && std::abs(x - hscroll_) >= hScale_) {
        hscroll_ = x;
        viewport()->update();
    }
}

void BigTextEdit::ensureCursorVisible() { ensureVisible(cursor_); }

void BigTextEdit::ensureVisible(std::uint64_t pos) {
    const Row cr = rowOf(pos);
    if (rowBefore(cr, top_)) {
        top_ = cr;
    } else {
        Row r = top_;
        const int full = fullRows();
        int n = 1;
        bool found = r == cr;
        while (!found && n < full && nextRow(r)) {
            ++n;
            found = r == cr;
        }
        if (!found) {
            top_ = cr;
            for (int i = 1; i < full; ++i)
                if (!prevRow(top_)) break;
        }
    }
    clampTop();
    if (!wrap_) {
        const qreal x = xOf(pos);
        const qreal room = viewport()->width() - 2 * kMargin - 2;
        widestInView_ = std::max(widestInView_, x);
        if (x < hscroll_) hscroll_ = std::max<qreal>(0, std::floor(x - room / 3));
        else if (x > hscroll_ + room) hscroll_ = std::ceil(x - room);
    }
    updateScrollBars();
}

void BigTextEdit::relayoutAll() {
    const std::uint64_t t = rowStart(top_);
    updateMetrics();
    dropLayouts();
    resetRowStatistics();
    top_ = rowOf(t);
    clampTop();
    updateScrollBars();
    viewport()->update();
}

} // namespace platform::textedit
