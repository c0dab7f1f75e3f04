#include "platform/ui/textedit/BigTextEditLayout.h"

#include "platform/textedit/TextDocument.h"

#include <QKeyEvent>

namespace platform::textedit {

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

} // namespace platform::textedit
