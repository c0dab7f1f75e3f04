// The keyboard: commands, caret moves and edits, each a table of the standard
// key sequences (so the platform's own bindings apply) and what they do.
#include "platform/ui/textedit/BigTextEditLayout.h"

#include "platform/textedit/TextDocument.h"
#include "platform/ui/Internal.h"

#include <QContextMenuEvent>
#include <QKeyEvent>

#include <cstdlib>

namespace platform::textedit {

namespace {

enum class Move { NextChar, PrevChar, NextWord, PrevWord, Down, Up, PageDown, PageUp, Home, End, DocStart, DocEnd };

struct MoveKey {
    QKeySequence::StandardKey key;
    Move what;
    bool select;
};

const MoveKey kMoveKeys[] = {
    {QKeySequence::MoveToNextChar, Move::NextChar, false},        {QKeySequence::SelectNextChar, Move::NextChar, true},
    {QKeySequence::MoveToPreviousChar, Move::PrevChar, false},    {QKeySequence::SelectPreviousChar, Move::PrevChar, true},
    {QKeySequence::MoveToNextWord, Move::NextWord, false},        {QKeySequence::SelectNextWord, Move::NextWord, true},
    {QKeySequence::MoveToPreviousWord, Move::PrevWord, false},    {QKeySequence::SelectPreviousWord, Move::PrevWord, true},
    {QKeySequence::MoveToNextLine, Move::Down, false},            {QKeySequence::SelectNextLine, Move::Down, true},
    {QKeySequence::MoveToPreviousLine, Move::Up, false},          {QKeySequence::SelectPreviousLine, Move::Up, true},
    {QKeySequence::MoveToNextPage, Move::PageDown, false},        {QKeySequence::SelectNextPage, Move::PageDown, true},
    {QKeySequence::MoveToPreviousPage, Move::PageUp, false},      {QKeySequence::SelectPreviousPage, Move::PageUp, true},
    {QKeySequence::MoveToStartOfLine, Move::Home, false},         {QKeySequence::SelectStartOfLine, Move::Home, true},
    {QKeySequence::MoveToEndOfLine, Move::End, false},            {QKeySequence::SelectEndOfLine, Move::End, true},
    {QKeySequence::MoveToStartOfDocument, Move::DocStart, false}, {QKeySequence::SelectStartOfDocument, Move::DocStart, true},
    {QKeySequence::MoveToEndOfDocument, Move::DocEnd, false},     {QKeySequence::SelectEndOfDocument, Move::DocEnd, true},
};

} // namespace

// Returning false keeps Tab and Shift+Tab from moving focus out of the widget, so keyPressEvent
// receives them and editKey can insert a tab.
bool BigTextEdit::focusNextPrevChild(bool) { return false; } // Tab is text here

void BigTextEdit::keyPressEvent(QKeyEvent* e) {
    // Shift+F10 asks for the context menu like the Menu key, at the caret (the
    // Menu key's own event comes from the platform; Alt+Down is for drop-downs).
    if (IsShiftF10(e)) {
        // The menu opens at the middle of the caret's rectangle, given in viewport coordinates and
        // mapped to global ones for placing the menu.
        const QPoint at = cursorRect().center();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, viewport()->mapToGlobal(at));
        contextMenuEvent(&menu);
        return;
    }
    // Commands and caret moves are tried first and also work in read-only text. Only when neither
    // matches does an editable text try the edit keys, and any key still unhandled goes on to the
    // scroll area.
    if (commandKey(e) || moveKey(e)) return;
    if (!readOnly_ && editKey(e)) return;
    QAbstractScrollArea::keyPressEvent(e);
}

// Runs the first undo, redo, select-all or clipboard command whose standard sequence matches the
// event, and reports whether one ran.
bool BigTextEdit::commandKey(QKeyEvent* e) {
    // Captureless lambdas convert to this function pointer, so the table can be a static array
    // built once.
    struct Command {
        QKeySequence::StandardKey key;
        void (*run)(BigTextEdit& t);
    };
    // A read-only text still copies and selects; cutting there copies.
    static const Command kCommands[] = {
        {QKeySequence::Undo, [](BigTextEdit& t) { if (!t.readOnly_) t.undo(); }},
        {QKeySequence::Redo, [](BigTextEdit& t) { if (!t.readOnly_) t.redo(); }},
        {QKeySequence::SelectAll, [](BigTextEdit& t) { t.selectAll(); }},
        {QKeySequence::Copy, [](BigTextEdit& t) { t.copy(); }},
        {QKeySequence::Cut, [](BigTextEdit& t) { if (!t.readOnly_) t.cut(); else t.copy(); }},
        {QKeySequence::Paste, [](BigTextEdit& t) { if (!t.readOnly_) t.paste(); }},
    };
    for (const Command& command : kCommands)
        if (e->matches(command.key)) {
            command.run(*this);
            return true;
        }
    return false;
}

bool BigTextEdit::moveKey(QKeyEvent* e) {
    for (const MoveKey& m : kMoveKeys) {
        if (!e->matches(m.key)) continue;
        // s0 and s1 order the selection's ends, whichever way it was made.
        const std::uint64_t s0 = std::min(anchor_, cursor_), s1 = std::max(anchor_, cursor_);
        // A page is the fully shown rows less one, so one row stays in view across the move. With
        // 30 full rows a page is 29, and a view with one or two full rows still moves one.
        const int page = std::max(1, fullRows() - 1);
        switch (m.what) {
        // Without Shift, an existing selection collapses to its far end instead of the caret
        // moving a character: with 10..20 selected, Right puts the caret at 20 and Left at 10.
        case Move::NextChar: moveCursor(!m.select && s0 != s1 ? s1 : nextCharPos(cursor_, false), m.select); break;
        case Move::PrevChar: moveCursor(!m.select && s0 != s1 ? s0 : prevCharPos(cursor_, false), m.select); break;
        case Move::NextWord: moveCursor(nextCharPos(cursor_, true), m.select); break;
        case Move::PrevWord: moveCursor(prevCharPos(cursor_, true), m.select); break;
        case Move::Down: moveVertically(1, m.select); break;
        case Move::Up: moveVertically(-1, m.select); break;
        case Move::PageDown: moveVertically(page, m.select); break;
        case Move::PageUp: moveVertically(-page, m.select); break;
        // Home goes to the start of the screen row when wrapping, and to the document line's start
        // otherwise; End uses rowEndPos, which handles both cases.
        case Move::Home: moveCursor(wrap_ ? rowStart(rowOf(cursor_)) : doc_->lineStart(cursor_), m.select); break;
        case Move::End: moveCursor(rowEndPos(rowOf(cursor_)), m.select); break;
        case Move::DocStart: moveCursor(0, m.select); break;
        case Move::DocEnd: moveCursor(doc_->size(), m.select); break;
        }
        return true;
    }
    return false;
}

// Up, down and by pages, keeping the column the moves started in. A page
// move scrolls the view by as many rows as the caret went.
void BigTextEdit::moveVertically(long long rows, bool select) {
    // preferredX_ is -1 after any move that does not keep it, and after any edit. The column is
    // therefore measured only on the first of a run of vertical moves and reused by the rest.
    if (preferredX_ < 0) preferredX_ = xOf(cursor_);
    Row r = rowOf(cursor_);
    // moved counts the rows actually stepped and keeps the sign of rows. It stops short at the
    // first or last row of the text.
    long long moved = 0;
    if (rows > 0) {
        for (; moved < rows; ++moved)
            if (!nextRow(r)) break;
    } else {
        for (; moved > rows; --moved)
            if (!prevRow(r)) break;
    }
    std::uint64_t target;
    // When not even one row could be stepped, because the caret is already on the first or last
    // row, the caret goes to the very start or end of the text instead.
    if (moved == 0) target = rows > 0 ? doc_->size() : 0;
    else target = hitRow(r, preferredX_);
    // Only page moves scroll, and top_ steps as many rows as the caret did. A PageDown of 29 that
    // could only go 12 rows scrolls 12, and clampTop runs afterwards.
    if (std::llabs(rows) > 1) {
        Row t = top_;
        for (long long i = 0; i < std::llabs(moved); ++i)
            if (!(rows > 0 ? nextRow(t) : prevRow(t))) break;
        top_ = t;
        clampTop();
    }
    // keepX is true only when a row was stepped, so the remembered column lasts through a run of
    // moves; a jump to an end of the text resets it.
    moveCursor(target, select, moved != 0);
}

// Handles deletion, line breaks, tabs and printable text, and returns false for keys it leaves to
// the caller.
bool BigTextEdit::editKey(QKeyEvent* e) {
    if (e == QKeySequence::DeleteStartOfWord) {
        deleteSelectionOr(prevCharPos(cursor_, true), cursor_);
        return true;
    }
    if (e == QKeySequence::DeleteEndOfWord) {
        deleteSelectionOr(cursor_, nextCharPos(cursor_, true));
        return true;
    }
    switch (e->key()) {
    case Qt::Key_Backspace: {
        std::uint64_t from = cursor_;
        // At a line start the whole break before it goes, two bytes for CR LF. Elsewhere one code
        // point goes: from steps back over at most three UTF-8 continuation bytes to the lead
        // byte, so with the caret at 10 after a 3-byte character, from becomes 7.
        if (cursor_ > 0) {
            if (doc_->lineStart(cursor_) == cursor_) {
                from = lineBreakBefore(cursor_);
            } else {
                from = cursor_ - 1;
                for (int i = 0; i < 3 && from > 0 && IsUtf8Continuation(doc_->byteAt(from)); ++i) --from;
            }
        }
        // With a selection, deleteSelectionOr deletes that instead. With none and from equal to
        // cursor_, as at the start of the text, nothing happens.
        deleteSelectionOr(from, cursor_);
        return true;
    }
    case Qt::Key_Delete:
        deleteSelectionOr(cursor_, nextCharPos(cursor_, false));
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter inserts the document's own line-end bytes, so a CR LF text stays CR LF. The insert
        // is marked as typing for the edit history.
        insertTyped(doc_->lineEndStyle(), true);
        return true;
    case Qt::Key_Tab:
        // Tab with Ctrl or Alt is not inserted and falls through unhandled.
        if (!(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            insertTyped("\t", true);
            return true;
        }
        break;
    default:
        break;
    }
    // What remains is text the key produced. It is inserted when it begins with a printable
    // character or a surrogate (a character outside the BMP), and Ctrl or Meta is not held; Alt
    // alone does not stop it.
    const QString typed = e->text();
    if (!typed.isEmpty() && (typed.at(0).isPrint() || typed.at(0).isSurrogate()) &&
        !(e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        const QByteArray bytes = typed.toUtf8();
        insertTyped(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), true);
        return true;
    }
    // False lets keyPressEvent pass the key to the scroll area.
    return false;
}

} // namespace platform::textedit
