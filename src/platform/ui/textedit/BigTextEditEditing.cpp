#include "platform/ui/textedit/BigTextEditLayout.h"

#include "platform/textedit/PieceTree.h"
#include "platform/textedit/TextDocument.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethod>
#include <QTextBoundaryFinder>

#include <climits>

namespace platform::textedit {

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

void BigTextEdit::edit(std::uint64_t pos, std::uint64_t len, std::string_view bytes, bool user, bool typing) {
    pos = std::min(pos, doc_->size());
    len = std::min(len, doc_->size() - pos);
    if (len == 0 && bytes.empty()) return;
    // Out of memory on the way: the text is as it was, and so is what Undo would do.
    const std::vector<Span> removed = doc_->spans(pos, len);
    history_.beforeReplace(*doc_, pos, len, cursor_, anchor_, typing);
    try {
        applyReplace(pos, len, bytes);
    } catch (...) {
        history_.replaceFailed();
        throw;
    }
    try {
        history_.afterReplace(*doc_, pos, bytes.size());
    } catch (...) {
        doc_->replace(pos, bytes.size(), removed);
        dropLayouts();
        history_.replaceFailed();
        throw;
    }
    cursor_ = anchor_ = pos + bytes.size();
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

} // namespace platform::textedit
