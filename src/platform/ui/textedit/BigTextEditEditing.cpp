#include "platform/ui/textedit/BigTextEditLayout.h"

#include "platform/textedit/IndexedBuffer.h"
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

} // namespace platform::textedit
