#include "platform/ui/textedit/BigTextEdit.h"

#include "platform/ui/textedit/BigTextEditAccessible.h"
#include "platform/textedit/IndexedBuffer.h"
#include "platform/textedit/PieceTree.h"
#include "platform/textedit/TextDocument.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace platform::textedit {

namespace {

constexpr qreal kMargin = 4;
constexpr qreal kTopMargin = 2;
// Laid-out text costs some 50 bytes a character: the cache keeps about this
// much text besides what the last paint used.
constexpr std::uint64_t kCacheBytes = 128 * 1024;
constexpr std::size_t kCacheEntries = 2048;

bool IsContinuation(std::uint8_t b) { return (b & 0xC0) == 0x80; }

// A control character is laid out as a no-break space widened to hold its
// name, which paintEvent then draws in a small box (fonts rarely have the
// Unicode control pictures).
struct Control {
    int unit;
    char32_t code;
};

const char* ControlName(char32_t c) {
    static const char* const kNames[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT", "LF",
                                           "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
                                           "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
    if (c < 32) return kNames[c];
    if (c == 0x7F) return "DEL";
    if (c == 0x2028) return "LS";
    return "PS";
}

// UTF-8 to the QString that is shown, recording for every UTF-16 unit the
// offset of its byte. Control characters and NUL become named symbols;
// each byte of a broken sequence shows as U+FFFD.
void DecodeForDisplay(std::string_view s, QString& out, std::vector<std::uint32_t>& byteOf, std::vector<Control>& controls) {
    controls.clear();
    out.clear();
    out.reserve(static_cast<qsizetype>(s.size()));
    byteOf.clear();
    byteOf.reserve(s.size() + 1);
    const auto* p = reinterpret_cast<const std::uint8_t*>(s.data());
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        const std::uint8_t c = p[i];
        char32_t cp = 0xFFFD;
        std::size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if (c >= 0xC2 && c <= 0xDF && i + 1 < n && IsContinuation(p[i + 1])) {
            cp = (char32_t(c & 0x1F) << 6) | (p[i + 1] & 0x3F);
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF && i + 2 < n && IsContinuation(p[i + 1]) && IsContinuation(p[i + 2])) {
            const char32_t v = (char32_t(c & 0x0F) << 12) | (char32_t(p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F);
            if (v >= 0x800 && (v < 0xD800 || v > 0xDFFF)) {
                cp = v;
                len = 3;
            }
        } else if (c >= 0xF0 && c <= 0xF4 && i + 3 < n && IsContinuation(p[i + 1]) && IsContinuation(p[i + 2]) &&
                   IsContinuation(p[i + 3])) {
            const char32_t v = (char32_t(c & 0x07) << 18) | (char32_t(p[i + 1] & 0x3F) << 12) |
                               (char32_t(p[i + 2] & 0x3F) << 6) | (p[i + 3] & 0x3F);
            if (v >= 0x10000 && v <= 0x10FFFF) {
                cp = v;
                len = 4;
            }
        }
        if ((cp < 0x20 && cp != '\t') || cp == 0x7F || cp == 0x2028 || cp == 0x2029) { // the last two would break the row
            controls.push_back(Control{static_cast<int>(out.size()), cp});
            cp = 0x00A0;
        }
        if (cp >= 0x10000) {
            out.append(QChar(QChar::highSurrogate(cp)));
            out.append(QChar(QChar::lowSurrogate(cp)));
            byteOf.push_back(static_cast<std::uint32_t>(i));
            byteOf.push_back(static_cast<std::uint32_t>(i));
        } else {
            out.append(QChar(static_cast<char16_t>(cp)));
            byteOf.push_back(static_cast<std::uint32_t>(i));
        }
        i += len;
    }
    byteOf.push_back(static_cast<std::uint32_t>(n));
}

QFont SmallFont(QFont f) {
    if (f.pointSizeF() > 0) f.setPointSizeF(std::max(6.0, f.pointSizeF() * 0.75));
    else f.setPixelSize(std::max(6, f.pixelSize() * 7 / 10));
    return f;
}

bool HasLocalFiles(const QMimeData* mime) {
    if (!mime || !mime->hasUrls()) return false;
    for (const QUrl& u : mime->urls())
        if (u.isLocalFile()) return true;
    return false;
}

} // namespace

struct BigTextEdit::Laid {
    Block block;
    QTextLayout layout;
    std::vector<std::uint32_t> byteOf; // UTF-16 unit -> byte offset from block.start
    int rows = 1;
    qreal width = 0;
    int preeditAt = -1; // unit where a preedit string sits, or -1
    std::uint64_t used = 0; // cache generation of its last use
    std::vector<Control> controls;

    int unitOf(std::uint64_t pos) const {
        const std::uint64_t rel = pos > block.start ? pos - block.start : 0;
        auto it = std::lower_bound(byteOf.begin(), byteOf.end(), static_cast<std::uint32_t>(std::min<std::uint64_t>(rel, byteOf.back())));
        return static_cast<int>(it - byteOf.begin());
    }
    std::uint64_t posOf(int unit) const {
        unit = std::clamp(unit, 0, static_cast<int>(byteOf.size()) - 1);
        return block.start + byteOf[static_cast<std::size_t>(unit)];
    }
    int units() const { return static_cast<int>(byteOf.size()) - 1; }
};

struct BigTextEdit::Cache {
    std::unordered_map<std::uint64_t, std::shared_ptr<Laid>> map;
    std::uint64_t bytes = 0;      // text bytes held
    std::uint64_t generation = 0; // bumped by every paint

    void forget(std::uint64_t start) {
        auto it = map.find(start);
        if (it == map.end()) return;
        bytes -= it->second->block.end - it->second->block.start;
        map.erase(it);
    }
    // Drops what the current paint has not used, once over budget.
    void trim() {
        if (bytes <= kCacheBytes && map.size() <= kCacheEntries) return;
        for (auto it = map.begin(); it != map.end();) {
            if (it->second->used < generation) {
                bytes -= it->second->block.end - it->second->block.start;
                it = map.erase(it);
            } else {
                ++it;
            }
        }
    }
};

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
    rowHeight_ = std::ceil(fm.lineSpacing());
    charWidth_ = std::max<qreal>(1, fm.horizontalAdvance(QLatin1Char('0')));
    controlFont_ = SmallFont(font());
    if (!wrap_) {
        longLine_ = 16384;
        segment_ = 4096;
        return;
    }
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
    segment_ = std::max(perRow, 2048 / perRow * perRow);
}

qreal BigTextEdit::wrapWidth() const { return std::max<qreal>(charWidth_ * 4, viewport()->width() - 2 * kMargin); }

BigTextEdit::~BigTextEdit() = default;

// ---- text in and out ------------------------------------------------------

void BigTextEdit::setText(platform::MemoryBlock utf8) {
    doc_->setText(std::move(utf8));
    cursor_ = anchor_ = 0;
    preferredX_ = -1;
    top_ = Row{};
    hscroll_ = 0;
    widestSeen_ = 0;
    undo_.clear();
    redo_.clear();
    undoBytes_.reset();
    mergeTyping_ = false;
    preedit_.clear();
    dropLayouts();
    resetRowStatistics();
    syncingBars_ = true;
    horizontalScrollBar()->setValue(0);
    syncingBars_ = false;
    clampTop();
    updateScrollBars();
    viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleEvent ev(this, QAccessible::TextUpdated);
        QAccessible::updateAccessibility(&ev);
    }
}

platform::MemoryBlock BigTextEdit::text() const { return doc_->text(); }

platform::MemoryBlock BigTextEdit::selectedText() const {
    const std::uint64_t s0 = std::min(anchor_, cursor_), s1 = std::max(anchor_, cursor_);
    platform::MemoryBlock out = platform::MemoryBlock::Uninitialized(s1 - s0);
    doc_->copyTo(s0, s1 - s0, out.MutableData());
    return out;
}

qint64 BigTextEdit::byteLength() const { return static_cast<qint64>(doc_->size()); }

void BigTextEdit::replaceSelection(std::string_view utf8, bool asUserEdit) {
    const std::uint64_t s0 = std::min(anchor_, cursor_), s1 = std::max(anchor_, cursor_);
    edit(s0, s1 - s0, utf8, asUserEdit, false);
}

void BigTextEdit::selectAll() {
    anchor_ = 0;
    cursor_ = doc_->size();
    preferredX_ = -1;
    mergeTyping_ = false;
    viewport()->update();
    notifyAccessibleCursor();
}

void BigTextEdit::setSelection(qint64 anchor, qint64 cursor) {
    const auto clampPos = [this](qint64 p) {
        return static_cast<std::uint64_t>(std::clamp<qint64>(p, 0, static_cast<qint64>(doc_->size())));
    };
    anchor_ = clampPos(anchor);
    moveCursor(clampPos(cursor), true);
}

void BigTextEdit::setWordWrap(bool wrap) {
    if (wrap == wrap_) return;
    const std::uint64_t t = rowStart(top_);
    wrap_ = wrap;
    hscroll_ = 0;
    widestSeen_ = 0;
    updateMetrics();
    dropLayouts();
    resetRowStatistics();
    top_ = rowOf(t);
    setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    clampTop();
    updateScrollBars();
    viewport()->update();
}

void BigTextEdit::setReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    setAttribute(Qt::WA_InputMethodEnabled, !readOnly);
}

// ---- blocks and layouts ---------------------------------------------------

BigTextEdit::Block BigTextEdit::blockAt(std::uint64_t pos) const {
    const std::uint64_t size = doc_->size();
    pos = std::min(pos, size);
    const std::uint64_t ls = doc_->lineStart(pos);
    const std::uint64_t le = doc_->lineEnd(ls);
    const std::uint64_t afterLine = le < size ? le + static_cast<std::uint64_t>(doc_->breakLength(le)) : kNone;
    if (le - ls <= longLine_) return Block{ls, le, afterLine, ls};
    pos = std::min(pos, le);
    // Segment k starts k*segment_ bytes into the line, moved forward to a character start.
    const auto segStart = [&](std::uint64_t k) {
        if (k == 0) return ls;
        std::uint64_t q = ls + k * segment_;
        if (q >= le) return le;
        for (int i = 0; i < 3 && q < le && IsContinuation(doc_->byteAt(q)); ++i) ++q;
        return q;
    };
    std::uint64_t k = (pos - ls) / segment_;
    if (pos == le) k = (le - ls - 1) / segment_;
    std::uint64_t s = segStart(k);
    if (s > pos) s = segStart(--k);
    const std::uint64_t e = segStart(k + 1);
    return Block{s, e, e < le ? e : afterLine, ls};
}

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
    DecodeForDisplay(bytes, shown, laid->byteOf, laid->controls);

    QTextLayout& layout = laid->layout;
    layout.setText(shown);
    layout.setFont(font());
    layout.setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(wrap_ ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setTabStopDistance(charWidth_ * 8);
    layout.setTextOption(option);
    if (!laid->controls.empty()) {
        QList<QTextLayout::FormatRange> widened;
        widened.reserve(static_cast<qsizetype>(laid->controls.size()));
        const QFontMetricsF small(controlFont_);
        const qreal space = QFontMetricsF(font()).horizontalAdvance(QChar(0x00A0));
        for (const Control& c : laid->controls) {
            QTextCharFormat format;
            format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
            format.setFontLetterSpacing(std::max<qreal>(0, small.horizontalAdvance(QLatin1String(ControlName(c.code))) + 4 - space));
            widened.append(QTextLayout::FormatRange{c.unit, 1, format});
        }
        layout.setFormats(widened);
    }
    if (!preedit_.isEmpty() && blockAt(cursor_).start == laid->block.start) {
        laid->preeditAt = laid->unitOf(cursor_);
        layout.setPreeditArea(laid->preeditAt, preedit_);
    }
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
    if (wrap_) {
        seenBytes_ += static_cast<double>(laid->block.end - laid->block.start + 1);
        seenExtraRows_ += laid->rows - 1;
    }
    laid->used = cache_->generation;
    if (cache_->map.emplace(laid->block.start, laid).second) cache_->bytes += laid->block.end - laid->block.start;
    return laid;
}

void BigTextEdit::dropLayouts() const {
    cache_->map.clear();
    cache_->bytes = 0;
}

// ---- rows -------------------------------------------------------------------

BigTextEdit::Row BigTextEdit::rowOf(std::uint64_t pos) const {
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
        const std::uint64_t le = doc_->lineEnd(r.item);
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
    auto laid = laidOut(blockAt(r.item - 1).start);
    r = Row{laid->block.start, laid->rows - 1};
    return true;
}

std::uint64_t BigTextEdit::rowStart(const Row& r) const {
    if (!wrap_) return r.item;
    auto laid = laidOut(r.item);
    if (r.sub >= laid->layout.lineCount()) return laid->block.start;
    return laid->posOf(laid->layout.lineAt(r.sub).textStart());
}

std::uint64_t BigTextEdit::rowEndPos(const Row& r) const {
    if (!wrap_) return doc_->lineEnd(r.item);
    auto laid = laidOut(r.item);
    const bool lastRow = r.sub + 1 >= laid->rows;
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
        if (u >= end && !(lastRow && lineEnds) && end > line.textStart())
            u = laid->layout.previousCursorPosition(end);
        return laid->posOf(u);
    }
    const std::uint64_t le = doc_->lineEnd(r.item);
    std::uint64_t at = r.item;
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
    return static_cast<qreal>(laid->block.start - laid->block.lineStart) * charWidth_ + x;
}

int BigTextEdit::fullRows() const {
    return std::max(1, static_cast<int>((viewport()->height() - kTopMargin) / rowHeight_));
}

int BigTextEdit::visibleRows() const {
    return std::max(1, static_cast<int>(std::ceil((viewport()->height() - kTopMargin) / rowHeight_)));
}

std::uint64_t BigTextEdit::lineBreakBefore(std::uint64_t lineStart) const {
    if (lineStart >= 2 && doc_->byteAt(lineStart - 1) == '\n' && doc_->byteAt(lineStart - 2) == '\r') return lineStart - 2;
    return lineStart - 1;
}

std::uint64_t BigTextEdit::nextCharPos(std::uint64_t pos, bool words) const {
    if (pos >= doc_->size()) return doc_->size();
    if (const int bl = doc_->breakLength(pos)) return pos + static_cast<std::uint64_t>(bl);
    auto laid = laidOutAt(pos);
    const int u = laid->unitOf(pos);
    const int next = laid->layout.nextCursorPosition(u, words ? QTextLayout::SkipWords : QTextLayout::SkipCharacters);
    const std::uint64_t to = laid->posOf(next);
    return to > pos ? to : std::min(doc_->size(), laid->block.end > pos ? laid->block.end : pos + 1);
}

std::uint64_t BigTextEdit::prevCharPos(std::uint64_t pos, bool words) const {
    if (pos == 0) return 0;
    auto laid = laidOutAt(pos);
    if (pos == laid->block.start) {
        if (pos == laid->block.lineStart) return lineBreakBefore(pos);
        laid = laidOutAt(pos - 1);
    }
    const int u = laid->unitOf(pos);
    const int prev = laid->layout.previousCursorPosition(u, words ? QTextLayout::SkipWords : QTextLayout::SkipCharacters);
    const std::uint64_t to = laid->posOf(prev);
    return to < pos ? to : laid->block.start;
}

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
        const qreal content = std::max<qreal>(widestSeen_ + 2 * kMargin + charWidth_, hscroll_ + viewport()->width());
        hScale_ = content > 1e9 ? content / 1e9 : 1.0;
        const int maxH = static_cast<int>(std::ceil(std::max<qreal>(0, content - viewport()->width()) / hScale_));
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
        widestSeen_ = std::max(widestSeen_, x);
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

// ---- painting ---------------------------------------------------------------

void BigTextEdit::paintEvent(QPaintEvent* e) {
    ++cache_->generation;
    QPainter p(viewport());
    const QRect area = viewport()->rect();
    const QRect dirty = e->rect();
    p.fillRect(area, palette().brush(QPalette::Base));
    p.setPen(palette().color(QPalette::Text));

    const std::uint64_t s0 = std::min(anchor_, cursor_), s1 = std::max(anchor_, cursor_);
    QTextCharFormat selected;
    selected.setBackground(palette().brush(QPalette::Highlight));
    selected.setForeground(palette().brush(QPalette::HighlightedText));
    const bool showCaret = caretOn_ && hasFocus() && !readOnly_;
    const std::uint64_t caretBlock = showCaret ? blockAt(cursor_).start : kNone;
    const qreal height = area.height();
    const qreal width = area.width();

    const auto draw = [&](const Laid& laid, QPointF origin) {
        QList<QTextLayout::FormatRange> ranges;
        if (s1 > s0 && s1 > laid.block.start && s0 < laid.block.end) {
            const int u0 = laid.unitOf(std::max(s0, laid.block.start));
            const int u1 = laid.unitOf(std::min(s1, laid.block.end));
            if (u1 > u0) ranges.append(QTextLayout::FormatRange{u0, u1 - u0, selected});
        }
        laid.layout.draw(&p, origin, ranges, QRectF(dirty));
        if (!laid.controls.empty()) {
            p.save();
            p.setFont(controlFont_);
            for (const Control& c : laid.controls) {
                const QTextLine line = laid.layout.lineForTextPosition(c.unit);
                if (!line.isValid()) continue;
                const qreal y = origin.y() + line.y();
                if (y > area.bottom() || y + line.height() < area.top()) continue;
                const qreal x0 = origin.x() + line.cursorToX(c.unit);
                if (x0 > area.right()) continue;
                const qreal x1 = origin.x() + line.cursorToX(c.unit + 1);
                if (x1 < area.left()) continue;
                const QRectF box(x0 + 1, y + 2, std::max<qreal>(4, x1 - x0 - 2), line.height() - 4);
                const std::uint64_t at = laid.posOf(c.unit);
                const bool inSelection = at >= s0 && at < s1;
                p.setPen(Qt::NoPen);
                p.setBrush(palette().brush(inSelection ? QPalette::HighlightedText : QPalette::Text));
                p.drawRoundedRect(box, 2, 2);
                p.setPen(palette().color(inSelection ? QPalette::Highlight : QPalette::Base));
                p.drawText(box, Qt::AlignCenter, QLatin1String(ControlName(c.code)));
            }
            p.restore();
        }
        if (caretBlock == laid.block.start) {
            int u = laid.unitOf(cursor_);
            if (laid.preeditAt >= 0 && u >= laid.preeditAt) u += preeditCursor_;
            laid.layout.drawCursor(&p, origin, u, 1);
        }
    };

    qreal y = kTopMargin;
    if (wrap_) {
        Row r = top_;
        for (;;) {
            auto laid = laidOut(r.item);
            draw(*laid, QPointF(kMargin, y - r.sub * rowHeight_));
            y += (laid->rows - r.sub) * rowHeight_;
            if (y >= height || laid->block.next == kNone) break;
            r = Row{laid->block.next, 0};
        }
        // What was just laid out may correct the rows estimate behind the scroll bar.
        const double share = extraRowsPerByte();
        if (std::abs(share - barsRowsPerByte_) > 0.05 * std::max(share, barsRowsPerByte_))
            QMetaObject::invokeMethod(this, [this] { updateScrollBars(); }, Qt::QueuedConnection);
        return;
    }
    const std::uint64_t size = doc_->size();
    qreal widest = widestSeen_;
    std::uint64_t line = top_.item;
    for (;;) {
        const std::uint64_t le = doc_->lineEnd(line);
        if (y + rowHeight_ <= dirty.top() || y >= dirty.bottom() + 1) {
            // Outside what needs repainting (a blinking caret, say).
        } else if (le - line <= longLine_) {
            auto laid = laidOut(line);
            widest = std::max(widest, laid->width);
            draw(*laid, QPointF(kMargin - hscroll_, y));
        } else {
            widest = std::max(widest, static_cast<qreal>(le - line) * charWidth_);
            const qreal firstColumn = std::max<qreal>(0, hscroll_ - kMargin) / charWidth_;
            std::uint64_t b = blockAt(std::min<std::uint64_t>(le, line + static_cast<std::uint64_t>(firstColumn))).start;
            for (;;) {
                auto laid = laidOut(b);
                const qreal segX = kMargin - hscroll_ + static_cast<qreal>(b - line) * charWidth_;
                if (segX > width) break;
                draw(*laid, QPointF(segX, y));
                if (laid->block.end >= le) break;
                b = laid->block.end;
            }
        }
        y += rowHeight_;
        if (y >= height || le >= size) break;
        line = le + static_cast<std::uint64_t>(doc_->breakLength(le));
    }
    if (widest > widestSeen_) {
        widestSeen_ = widest;
        QMetaObject::invokeMethod(this, [this] { updateScrollBars(); }, Qt::QueuedConnection);
    }
}

void BigTextEdit::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    if (wrap_) {
        relayoutAll();
        return;
    }
    clampTop();
    updateScrollBars();
}

void BigTextEdit::changeEvent(QEvent* e) {
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange) relayoutAll();
    else if (e->type() == QEvent::PaletteChange) viewport()->update();
}

// ---- caret geometry -----------------------------------------------------------

QRect BigTextEdit::cursorRect() const { return rectAt(cursor_); }

QRect BigTextEdit::rectAt(std::uint64_t pos) const {
    const Row cr = rowOf(pos);
    qreal y;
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

// ---- editing ------------------------------------------------------------------

void BigTextEdit::moveCursor(std::uint64_t pos, bool keepAnchor, bool keepX) {
    cursor_ = std::min(pos, doc_->size());
    if (!keepAnchor) anchor_ = cursor_;
    if (!keepX) preferredX_ = -1;
    mergeTyping_ = false;
    restartBlink();
    ensureCursorVisible();
    viewport()->update();
    notifyAccessibleCursor();
    if (hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle | Qt::ImCursorPosition | Qt::ImAnchorPosition);
}

void BigTextEdit::applyReplace(std::uint64_t pos, std::uint64_t len, std::string_view bytes, const std::vector<Span>* spans) {
    std::uint64_t t = rowStart(top_);
    // Screen readers hear what changed; a change too large to spell out is reported as such.
    constexpr std::uint64_t kSpelled = 1 << 16;
    const bool tell = QAccessible::isActive();
    const int at = tell ? static_cast<int>(std::min<std::uint64_t>(INT_MAX, doc_->utf16Offset(pos))) : 0;
    std::string removed;
    if (tell && len <= kSpelled) doc_->read(pos, len, removed);
    if (spans) doc_->replace(pos, len, *spans);
    else doc_->replace(pos, len, bytes);
    std::uint64_t insertedLen = bytes.size();
    if (spans) {
        insertedLen = 0;
        for (const Span& s : *spans) insertedLen += s.len;
    }
    if (tell) {
        if (len > kSpelled || insertedLen > kSpelled) {
            QAccessibleEvent ev(this, QAccessible::TextUpdated);
            QAccessible::updateAccessibility(&ev);
        } else {
            if (!removed.empty()) {
                QAccessibleTextRemoveEvent ev(this, at, QString::fromUtf8(removed.data(), static_cast<qsizetype>(removed.size())));
                QAccessible::updateAccessibility(&ev);
            }
            if (insertedLen) {
                const std::string inserted = doc_->read(pos, insertedLen);
                QAccessibleTextInsertEvent ev(this, at, QString::fromUtf8(inserted.data(), static_cast<qsizetype>(inserted.size())));
                QAccessible::updateAccessibility(&ev);
            }
        }
    }
    if (t > pos) t = t >= pos + len ? t - len + insertedLen : pos;
    dropLayouts();
    top_ = rowOf(std::min(t, doc_->size()));
}

void BigTextEdit::afterEdit(bool user) {
    preferredX_ = -1;
    restartBlink();
    ensureCursorVisible();
    viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleTextCursorEvent ev(this, static_cast<int>(std::min<std::uint64_t>(INT_MAX, doc_->utf16Offset(cursor_))));
        QAccessible::updateAccessibility(&ev);
    }
    if (hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImQueryAll);
    if (user) emit textEdited();
}

void BigTextEdit::edit(std::uint64_t pos, std::uint64_t len, std::string_view bytes, bool user, bool typing) {
    pos = std::min(pos, doc_->size());
    len = std::min(len, doc_->size() - pos);
    if (len == 0 && bytes.empty()) return;
    const bool merge = typing && mergeTyping_ && !undo_.empty() && undo_.back().typing && len == 0 &&
                       undo_.back().removedLen == 0 && undo_.back().pos + undo_.back().insertedLen == pos;
    if (!merge) undo_.push_back(UndoStep{pos, len, 0, keepable(doc_->spans(pos, len)), {}, cursor_, anchor_, typing});
    redo_.clear();
    applyReplace(pos, len, bytes);
    UndoStep& step = undo_.back();
    step.insertedLen += bytes.size();
    // Only what was just typed is added: the run typed so far is already kept.
    for (Span& s : keepable(doc_->spans(pos, bytes.size()))) {
        if (!step.inserted.empty() && step.inserted.back().buffer == s.buffer &&
            step.inserted.back().start + step.inserted.back().len == s.start)
            step.inserted.back().len += s.len;
        else
            step.inserted.push_back(std::move(s));
    }
    cursor_ = anchor_ = pos + bytes.size();
    afterEdit(user);
    mergeTyping_ = typing;
}

std::vector<Span> BigTextEdit::keepable(std::vector<Span> spans) {
    constexpr std::uint64_t kLarge = 1 << 20;
    for (Span& s : spans) {
        // Typed text lives in small buffers; a large part of a block is worth keeping the block for.
        if (!s.buffer->isBlock() || (s.len >= kLarge && s.len >= s.buffer->size() / 4)) continue;
        if (!undoBytes_) undoBytes_ = std::make_shared<IndexedBuffer>();
        const std::uint64_t at = undoBytes_->append(
            std::string_view(reinterpret_cast<const char*>(s.buffer->data() + s.start), s.len));
        s = Span{undoBytes_, at, s.len};
    }
    return spans;
}

void BigTextEdit::undo() {
    if (undo_.empty()) return;
    UndoStep step = std::move(undo_.back());
    undo_.pop_back();
    applyReplace(step.pos, step.insertedLen, {}, &step.removed);
    cursor_ = std::min(step.cursorBefore, doc_->size());
    anchor_ = std::min(step.anchorBefore, doc_->size());
    redo_.push_back(std::move(step));
    mergeTyping_ = false;
    afterEdit(true);
}

void BigTextEdit::redo() {
    if (redo_.empty()) return;
    UndoStep step = std::move(redo_.back());
    redo_.pop_back();
    applyReplace(step.pos, step.removedLen, {}, &step.inserted);
    cursor_ = anchor_ = step.pos + step.insertedLen;
    undo_.push_back(std::move(step));
    mergeTyping_ = false;
    afterEdit(true);
}

void BigTextEdit::deleteSelectionOr(std::uint64_t from, std::uint64_t to) {
    if (hasSelection()) {
        from = std::min(anchor_, cursor_);
        to = std::max(anchor_, cursor_);
    }
    if (to > from) edit(from, to - from, {}, true, false);
}

void BigTextEdit::insertTyped(std::string_view bytes, bool typing) {
    const std::uint64_t s0 = std::min(anchor_, cursor_), s1 = std::max(anchor_, cursor_);
    edit(s0, s1 - s0, bytes, true, typing && s0 == s1);
}

void BigTextEdit::copy() const {
    if (!hasSelection()) return;
    const platform::MemoryBlock bytes = selectedText();
    QGuiApplication::clipboard()->setText(QString::fromUtf8(reinterpret_cast<const char*>(bytes.Data()),
                                                            static_cast<qsizetype>(bytes.Size())));
}

void BigTextEdit::cut() {
    if (!hasSelection()) return;
    copy();
    deleteSelectionOr(cursor_, cursor_);
}

void BigTextEdit::paste() {
    const QByteArray bytes = QGuiApplication::clipboard()->text().toUtf8();
    if (bytes.isEmpty() && !hasSelection()) return;
    insertTyped(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), false);
}

void BigTextEdit::selectWordAt(std::uint64_t pos) {
    auto laid = laidOutAt(pos);
    const QString shown = laid->layout.text();
    const int u = laid->unitOf(pos);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, shown);
    finder.setPosition(u);
    int start = u;
    if (!finder.isAtBoundary() || !(finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem)) {
        start = finder.toPreviousBoundary();
        if (start < 0) start = 0;
    }
    finder.setPosition(u);
    int end = finder.toNextBoundary();
    if (end < 0) end = laid->units();
    if (end <= start) end = std::min(laid->units(), start + 1);
    anchor_ = laid->posOf(start);
    moveCursor(laid->posOf(end), true);
}

void BigTextEdit::selectLineAt(std::uint64_t pos) {
    const std::uint64_t ls = doc_->lineStart(pos);
    const std::uint64_t le = doc_->lineEnd(ls);
    anchor_ = ls;
    moveCursor(le + static_cast<std::uint64_t>(doc_->breakLength(le)), true);
}

// ---- keyboard -----------------------------------------------------------------

bool BigTextEdit::focusNextPrevChild(bool) { return false; } // Tab is text here

void BigTextEdit::keyPressEvent(QKeyEvent* e) {
    const bool ro = readOnly_;
    const auto move = [&](std::uint64_t pos, bool select, bool keepX = false) { moveCursor(pos, select, keepX); };
    const auto vertical = [&](long long rows, bool select) {
        if (preferredX_ < 0) preferredX_ = xOf(cursor_);
        Row r = rowOf(cursor_);
        long long moved = 0;
        if (rows > 0) {
            for (; moved < rows; ++moved)
                if (!nextRow(r)) break;
        } else {
            for (; moved > rows; --moved)
                if (!prevRow(r)) break;
        }
        std::uint64_t target;
        if (moved == 0) target = rows > 0 ? doc_->size() : 0;
        else target = hitRow(r, preferredX_);
        if (std::llabs(rows) > 1) {
            Row t = top_;
            for (long long i = 0; i < std::llabs(moved); ++i)
                if (!(rows > 0 ? nextRow(t) : prevRow(t))) break;
            top_ = t;
            clampTop();
        }
        move(target, select, moved != 0);
    };

    if (e == QKeySequence::Undo) { if (!ro) undo(); return; }
    if (e == QKeySequence::Redo) { if (!ro) redo(); return; }
    if (e == QKeySequence::SelectAll) { selectAll(); return; }
    if (e == QKeySequence::Copy) { copy(); return; }
    if (e == QKeySequence::Cut) { if (!ro) cut(); else copy(); return; }
    if (e == QKeySequence::Paste) { if (!ro) paste(); return; }

    struct Nav { QKeySequence::StandardKey key; int what; bool select; };
    enum { NextChar, PrevChar, NextWord, PrevWord, Down, Up, PageDown, PageUp, Home, End, DocStart, DocEnd };
    static const Nav kNav[] = {
        {QKeySequence::MoveToNextChar, NextChar, false},         {QKeySequence::SelectNextChar, NextChar, true},
        {QKeySequence::MoveToPreviousChar, PrevChar, false},     {QKeySequence::SelectPreviousChar, PrevChar, true},
        {QKeySequence::MoveToNextWord, NextWord, false},         {QKeySequence::SelectNextWord, NextWord, true},
        {QKeySequence::MoveToPreviousWord, PrevWord, false},     {QKeySequence::SelectPreviousWord, PrevWord, true},
        {QKeySequence::MoveToNextLine, Down, false},             {QKeySequence::SelectNextLine, Down, true},
        {QKeySequence::MoveToPreviousLine, Up, false},           {QKeySequence::SelectPreviousLine, Up, true},
        {QKeySequence::MoveToNextPage, PageDown, false},         {QKeySequence::SelectNextPage, PageDown, true},
        {QKeySequence::MoveToPreviousPage, PageUp, false},       {QKeySequence::SelectPreviousPage, PageUp, true},
        {QKeySequence::MoveToStartOfLine, Home, false},          {QKeySequence::SelectStartOfLine, Home, true},
        {QKeySequence::MoveToEndOfLine, End, false},             {QKeySequence::SelectEndOfLine, End, true},
        {QKeySequence::MoveToStartOfDocument, DocStart, false},  {QKeySequence::SelectStartOfDocument, DocStart, true},
        {QKeySequence::MoveToEndOfDocument, DocEnd, false},      {QKeySequence::SelectEndOfDocument, DocEnd, true},
    };
    for (const Nav& nav : kNav) {
        if (!e->matches(nav.key)) continue;
        const std::uint64_t s0 = std::min(anchor_, cursor_), s1 = std::max(anchor_, cursor_);
        switch (nav.what) {
        case NextChar: move(!nav.select && s0 != s1 ? s1 : nextCharPos(cursor_, false), nav.select); break;
        case PrevChar: move(!nav.select && s0 != s1 ? s0 : prevCharPos(cursor_, false), nav.select); break;
        case NextWord: move(nextCharPos(cursor_, true), nav.select); break;
        case PrevWord: move(prevCharPos(cursor_, true), nav.select); break;
        case Down: vertical(1, nav.select); break;
        case Up: vertical(-1, nav.select); break;
        case PageDown: vertical(std::max(1, fullRows() - 1), nav.select); break;
        case PageUp: vertical(-std::max(1, fullRows() - 1), nav.select); break;
        case Home: move(wrap_ ? rowStart(rowOf(cursor_)) : doc_->lineStart(cursor_), nav.select); break;
        case End: move(rowEndPos(rowOf(cursor_)), nav.select); break;
        case DocStart: move(0, nav.select); break;
        case DocEnd: move(doc_->size(), nav.select); break;
        }
        return;
    }

    if (ro) {
        QAbstractScrollArea::keyPressEvent(e);
        return;
    }
    if (e == QKeySequence::DeleteStartOfWord) { deleteSelectionOr(prevCharPos(cursor_, true), cursor_); return; }
    if (e == QKeySequence::DeleteEndOfWord) { deleteSelectionOr(cursor_, nextCharPos(cursor_, true)); return; }
    switch (e->key()) {
    case Qt::Key_Backspace: {
        std::uint64_t from = cursor_;
        if (cursor_ > 0) {
            if (doc_->lineStart(cursor_) == cursor_) {
                from = lineBreakBefore(cursor_);
            } else {
                from = cursor_ - 1;
                for (int i = 0; i < 3 && from > 0 && IsContinuation(doc_->byteAt(from)); ++i) --from;
            }
        }
        deleteSelectionOr(from, cursor_);
        return;
    }
    case Qt::Key_Delete:
        deleteSelectionOr(cursor_, nextCharPos(cursor_, false));
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        insertTyped(doc_->lineEndStyle(), true);
        return;
    case Qt::Key_Tab:
        if (!(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            insertTyped("\t", true);
            return;
        }
        break;
    default:
        break;
    }
    const QString typed = e->text();
    if (!typed.isEmpty() && (typed.at(0).isPrint() || typed.at(0).isSurrogate()) &&
        !(e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        const QByteArray bytes = typed.toUtf8();
        insertTyped(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), true);
        return;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

// ---- mouse --------------------------------------------------------------------

void BigTextEdit::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        e->accept();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const QPoint pt = e->position().toPoint();
    const std::uint64_t pos = static_cast<std::uint64_t>(positionAt(pt));
    if (tripleClick_.isActive() && (pt - tripleClickPoint_).manhattanLength() < QApplication::startDragDistance()) {
        tripleClick_.stop();
        selectLineAt(pos);
        selectingByMouse_ = false;
        return;
    }
    moveCursor(pos, e->modifiers() & Qt::ShiftModifier);
    selectingByMouse_ = true;
    lastMousePos_ = pt;
}

void BigTextEdit::mouseMoveEvent(QMouseEvent* e) {
    if (!selectingByMouse_ || !(e->buttons() & Qt::LeftButton)) return;
    lastMousePos_ = e->position().toPoint();
    const QRect r = viewport()->rect();
    if (lastMousePos_.y() < r.top() || lastMousePos_.y() > r.bottom()) {
        if (!autoScroll_.isActive()) autoScroll_.start(50, this);
    } else {
        autoScroll_.stop();
    }
    QPoint clamped(lastMousePos_.x(), std::clamp(lastMousePos_.y(), r.top(), r.bottom()));
    moveCursor(static_cast<std::uint64_t>(positionAt(clamped)), true);
}

void BigTextEdit::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        selectingByMouse_ = false;
        autoScroll_.stop();
    }
}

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
        wheelRemainder_ += -angle.y() / 120.0 * QApplication::wheelScrollLines();
        const long long rows = static_cast<long long>(wheelRemainder_);
        wheelRemainder_ -= static_cast<double>(rows);
        if (rows) scrollRows(rows);
    } else if (!wrap_) {
        const int dx = angle.x() != 0 ? angle.x() : angle.y();
        QScrollBar* h = horizontalScrollBar();
        h->setValue(h->value() - dx / 120 * h->singleStep() * 3);
    }
    e->accept();
}

void BigTextEdit::timerEvent(QTimerEvent* e) {
    if (e->timerId() == blink_.timerId()) {
        caretOn_ = !caretOn_;
        viewport()->update(cursorRect().adjusted(-2, -1, 2, 1));
    } else if (e->timerId() == autoScroll_.timerId()) {
        const QRect r = viewport()->rect();
        if (lastMousePos_.y() < r.top()) scrollRows(-std::max(1, (r.top() - lastMousePos_.y()) / 10));
        else if (lastMousePos_.y() > r.bottom()) scrollRows(std::max(1, (lastMousePos_.y() - r.bottom()) / 10));
        else autoScroll_.stop();
        const QPoint clamped(lastMousePos_.x(), std::clamp(lastMousePos_.y(), r.top(), r.bottom()));
        cursor_ = static_cast<std::uint64_t>(positionAt(clamped));
        viewport()->update();
    } else if (e->timerId() == indexPoll_.timerId()) {
        if (doc_->indexReady()) {
            indexPoll_.stop();
            updateScrollBars();
        }
    } else if (e->timerId() == tripleClick_.timerId()) {
        tripleClick_.stop();
    } else {
        QAbstractScrollArea::timerEvent(e);
    }
}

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
    if (e->reason() == QContextMenuEvent::Keyboard) global = viewport()->mapToGlobal(cursorRect().center());
    emit contextMenuWanted(global, mapFromGlobal(global));
    e->accept();
}

void BigTextEdit::dragEnterEvent(QDragEnterEvent* e) {
    if (HasLocalFiles(e->mimeData())) e->acceptProposedAction();
    else e->ignore();
}

void BigTextEdit::dragMoveEvent(QDragMoveEvent* e) {
    if (HasLocalFiles(e->mimeData())) e->acceptProposedAction();
    else e->ignore();
}

void BigTextEdit::dropEvent(QDropEvent* e) {
    QStringList paths;
    if (e->mimeData() && e->mimeData()->hasUrls())
        for (const QUrl& u : e->mimeData()->urls())
            if (u.isLocalFile()) paths.append(u.toLocalFile());
    if (paths.isEmpty()) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    emit filesDropped(paths);
}

void BigTextEdit::enterEvent(QEnterEvent* e) {
    QAbstractScrollArea::enterEvent(e);
    emit mouseEntered();
}

// ---- input methods ----------------------------------------------------------------

void BigTextEdit::inputMethodEvent(QInputMethodEvent* e) {
    if (readOnly_) {
        e->ignore();
        return;
    }
    const QString commit = e->commitString();
    if (!commit.isEmpty() || e->replacementLength() > 0) {
        std::uint64_t from = std::min(anchor_, cursor_), to = std::max(anchor_, cursor_);
        if (e->replacementLength() > 0 && from == to) {
            const long long at = static_cast<long long>(doc_->utf16Offset(cursor_)) + e->replacementStart();
            from = doc_->byteOffset(static_cast<std::uint64_t>(std::max(0LL, at)));
            to = doc_->byteOffset(static_cast<std::uint64_t>(std::max(0LL, at + e->replacementLength())));
        }
        const QByteArray bytes = commit.toUtf8();
        edit(from, to - from, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), true, false);
    }
    const QString preedit = e->preeditString();
    int preeditCursor = preedit.size();
    for (const QInputMethodEvent::Attribute& a : e->attributes())
        if (a.type == QInputMethodEvent::Cursor) preeditCursor = std::clamp(a.start, 0, static_cast<int>(preedit.size()));
    if (preedit != preedit_ || preeditCursor != preeditCursor_) {
        cache_->forget(blockAt(cursor_).start);
        preedit_ = preedit;
        preeditCursor_ = preedit.isEmpty() ? 0 : preeditCursor;
        cache_->forget(blockAt(cursor_).start);
        ensureCursorVisible();
    }
    viewport()->update();
    e->accept();
}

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
    QAccessibleTextCursorEvent ev(this, static_cast<int>(std::min<std::uint64_t>(INT_MAX, doc_->utf16Offset(cursor_))));
    QAccessible::updateAccessibility(&ev);
}

} // namespace platform::textedit
