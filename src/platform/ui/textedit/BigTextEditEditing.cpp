#include "platform/ui/textedit/BigTextEditLayout.h"

#include "platform/textedit/PieceTree.h"
#include "platform/textedit/TextDocument.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethod>
#include <QTextBoundaryFinder>

#include <climits>
#include <cstring>

namespace platform::textedit {

namespace {

// Pastes of at least this many characters become a piece of their own, not typed text.
constexpr qsizetype kOwnBlock = qsizetype(1) << 20;

// The size of the text in UTF-8 as QString::toUtf8 writes it: a lone surrogate is one "?".
std::size_t Utf8Size(QStringView text) {
    const char16_t* u = text.utf16();
    const qsizetype n = text.size();
    std::size_t size = 0;
    qsizetype i = 0;
    while (i < n) {
        if (i + 4 <= n) {
            std::uint64_t w;
            std::memcpy(&w, u + i, 8);
            if ((w & 0xFF80FF80FF80FF80ull) == 0) { // four ASCII characters
                size += 4;
                i += 4;
                continue;
            }
        }
        const char16_t c = u[i++];
        if (c < 0x80) size += 1;
        else if (c < 0x800) size += 2;
        else if (QChar::isHighSurrogate(c) && i < n && QChar::isLowSurrogate(u[i])) size += 4, ++i;
        else if (QChar::isSurrogate(c)) size += 1;
        else size += 3;
    }
    return size;
}

// The text in UTF-8, converted straight into a block of its exact size; absent
// where Qt's conversion does not come to that size. Qt converts slices that
// keep surrogate pairs whole, so the bytes are those of the text converted at once.
platform::MemoryBlock Utf8Block(const QString& text) {
    platform::MemoryBlock utf8 = platform::MemoryBlock::Uninitialized(Utf8Size(text));
    std::uint8_t* out = utf8.MutableData();
    std::size_t written = 0;
    constexpr qsizetype kSlice = 1 << 14; // its bytes stay on the heap and in the cache
    for (qsizetype i = 0; i < text.size();) {
        qsizetype end = std::min(text.size(), i + kSlice);
        if (end < text.size() && text[end - 1].isHighSurrogate()) --end;
        const QByteArray part = QStringView(text).sliced(i, end - i).toUtf8();
        if (written + static_cast<std::size_t>(part.size()) > utf8.Size()) return {};
        std::memcpy(out + written, part.constData(), static_cast<std::size_t>(part.size()));
        written += static_cast<std::size_t>(part.size());
        i = end;
    }
    return written == utf8.Size() ? utf8 : platform::MemoryBlock();
}

} // namespace

// ---- editing ------------------------------------------------------------------

void BigTextEdit::moveCursor(std::uint64_t pos, bool keepAnchor, bool keepX) {
    cursor_ = std::min(pos, doc_->size());
    if (!keepAnchor) anchor_ = cursor_;
    if (!keepX) preferredX_ = -1;
    history_.setTypingRun(false);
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
    // What the replace takes out, to put back when memory runs out after it.
    const std::vector<Span> before = doc_->spans(pos, len);
    if (spans) doc_->replace(pos, len, *spans);
    else doc_->replace(pos, len, bytes);
    std::uint64_t insertedLen = bytes.size();
    if (spans) {
        insertedLen = 0;
        for (const Span& s : *spans) insertedLen += s.len;
    }
    try {
        if (tell) {
            if (len > kSpelled || insertedLen > kSpelled) {
                notifyAccessibleWholesaleChange(at);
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
        dropLayouts();
        if (t > pos) t = t >= pos + len ? t - len + insertedLen : pos;
        top_ = rowOf(std::min(t, doc_->size()));
    } catch (...) {
        // The text stays as it was, and the view with it.
        doc_->replace(pos, insertedLen, before);
        dropLayouts();
        throw;
    }
}

void BigTextEdit::afterEdit(bool user) {
    // The edit is made: its owner hears of it even when showing it runs out of memory.
    try {
        preferredX_ = -1;
        restartBlink();
        ensureCursorVisible();
        viewport()->update();
        if (QAccessible::isActive()) {
            QAccessibleTextCursorEvent ev(this, static_cast<int>(std::min<std::uint64_t>(INT_MAX, doc_->utf16Offset(cursor_))));
            QAccessible::updateAccessibility(&ev);
        }
        if (hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImQueryAll);
    } catch (...) {
        if (user) emit textEdited();
        throw;
    }
    if (user) emit textEdited();
}

void BigTextEdit::edit(std::uint64_t pos, std::uint64_t len, std::string_view bytes, bool user, bool typing,
                       const std::vector<Span>* spans) {
    pos = std::min(pos, doc_->size());
    len = std::min(len, doc_->size() - pos);
    std::uint64_t inserted = bytes.size();
    if (spans)
        for (const Span& s : *spans) inserted += s.len;
    if (len == 0 && inserted == 0) return;
    // Out of memory on the way: the text is as it was, and so is what Undo would do.
    const std::vector<Span> removed = doc_->spans(pos, len);
    history_.beforeReplace(*doc_, pos, len, cursor_, anchor_, typing);
    try {
        applyReplace(pos, len, bytes, spans);
    } catch (...) {
        history_.replaceFailed();
        throw;
    }
    try {
        history_.afterReplace(*doc_, pos, inserted);
    } catch (...) {
        doc_->replace(pos, inserted, removed);
        dropLayouts();
        history_.replaceFailed();
        throw;
    }
    cursor_ = anchor_ = pos + inserted;
    afterEdit(user);
    history_.setTypingRun(typing);
}

void BigTextEdit::undo() {
    const EditHistory::Step* step = history_.undo();
    if (!step) return;
    try {
        applyReplace(step->pos, step->insertedLen, {}, &step->removed);
    } catch (...) {
        history_.redo(); // the step stays the one to undo
        throw;
    }
    cursor_ = std::min(step->cursorBefore, doc_->size());
    anchor_ = std::min(step->anchorBefore, doc_->size());
    afterEdit(true);
}

void BigTextEdit::redo() {
    const EditHistory::Step* step = history_.redo();
    if (!step) return;
    try {
        applyReplace(step->pos, step->removedLen, {}, &step->inserted);
    } catch (...) {
        history_.undo();
        throw;
    }
    cursor_ = anchor_ = step->pos + step->insertedLen;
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
    const std::uint64_t s0 = std::min(anchor_, cursor_), s1 = std::max(anchor_, cursor_);
    // A selection that lies in one piece (all of an unedited text, say) is converted
    // where it lies; only one that spans pieces is first gathered into one block.
    const std::vector<Span> spans = doc_->spans(s0, s1 - s0);
    platform::MemoryBlock gathered;
    const char* bytes = nullptr;
    if (spans.size() == 1) {
        bytes = reinterpret_cast<const char*>(spans.front().buffer->data() + spans.front().start);
    } else {
        gathered = selectedText();
        bytes = reinterpret_cast<const char*>(gathered.Data());
    }
    QGuiApplication::clipboard()->setText(QString::fromUtf8(bytes, static_cast<qsizetype>(s1 - s0)));
}

void BigTextEdit::cut() {
    if (!hasSelection()) return;
    copy();
    deleteSelectionOr(cursor_, cursor_);
}

void BigTextEdit::paste() {
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty() && !hasSelection()) return;
    if (text.size() >= kOwnBlock) {
        if (platform::MemoryBlock utf8 = Utf8Block(text); utf8.IsPresent()) {
            const std::uint64_t s0 = std::min(anchor_, cursor_), s1 = std::max(anchor_, cursor_);
            const std::vector<Span> piece{Span{std::make_shared<const IndexedBuffer>(utf8), 0, utf8.Size()}};
            edit(s0, s1 - s0, {}, true, false, &piece);
            return;
        }
    }
    const QByteArray bytes = text.toUtf8();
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

} // namespace platform::textedit
