/*
 * Serves Qt accessibility for a BigTextEdit by turning the UTF-16 unit offsets that assistive
 * tools use into the document's byte offsets through toByte and toUnit. It reads text through the
 * document's read. It changes text through the edit's own selection and edit calls, which this
 * friend class may reach. Install registers Factory once, and Qt then builds one of these for each
 * BigTextEdit it is asked about. Word and sentence lookups read only a bounded window around the
 * offset, so no query needs the whole text.
 */
#include "platform/ui/textedit/BigTextEditAccessible.h"

#include "platform/ui/textedit/BigTextEdit.h"
#include "platform/data/Utf8.h"
#include "platform/textedit/TextDocument.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <climits>

namespace platform::textedit {

namespace {
// Words and sentences are looked for this far around an offset, never in the whole text.
constexpr std::uint64_t kWindow = 4096;
// The accessible value of a larger text is cut here; the text interface reads any part.
constexpr int kValueLimit = 1 << 20;

// Answers only for the exact BigTextEdit class name on a widget and returns null otherwise, so
// that other factories or Qt's defaults handle every other object.
QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (className == QLatin1String(BigTextEdit::staticMetaObject.className()) && object && object->isWidgetType())
        return new BigTextEditAccessible(static_cast<BigTextEdit*>(object));
    return nullptr;
}
} // namespace

void BigTextEditAccessible::Install() {
    // A function-local static is initialized once, so calling Install repeatedly never registers
    // the factory twice.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}

BigTextEditAccessible::BigTextEditAccessible(BigTextEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}

BigTextEdit* BigTextEditAccessible::edit() const { return static_cast<BigTextEdit*>(widget()); }

// Negative unit offsets clamp to 0 before the document converts them.
std::uint64_t BigTextEditAccessible::toByte(int unit) const {
    return edit()->doc_->byteOffset(static_cast<std::uint64_t>(std::max(0, unit)));
}

int BigTextEditAccessible::toUnit(std::uint64_t byte) const {
    // Saturates at INT_MAX because the interface counts in int, so positions past about 2^31 units
    // all report that value.
    return static_cast<int>(std::min<std::uint64_t>(INT_MAX, edit()->doc_->utf16Offset(byte)));
}

void* BigTextEditAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State BigTextEditAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = !edit()->isReadOnly();
    s.readOnly = edit()->isReadOnly();
    s.multiLine = true;
    s.selectableText = true;
    s.focusable = true;
    return s;
}

QString BigTextEditAccessible::text(QAccessible::Text t) const {
    // The value is capped at kValueLimit units (1,048,576), so asking for it never builds a string
    // of a multi-gigabyte text.
    if (t == QAccessible::Value) return text(0, std::min(characterCount(), kValueLimit));
    return QAccessibleWidget::text(t);
}

void BigTextEditAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    // There is at most one selection. Any other index, or an empty selection, reports 0..0, and
    // the two ends come out ordered whichever end holds the caret.
    if (selectionIndex != 0 || !edit()->hasSelection()) return;
    *startOffset = toUnit(std::min(edit()->anchor_, edit()->cursor_));
    *endOffset = toUnit(std::max(edit()->anchor_, edit()->cursor_));
}

int BigTextEditAccessible::selectionCount() const { return edit()->hasSelection() ? 1 : 0; }

void BigTextEditAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

void BigTextEditAccessible::removeSelection(int selectionIndex) {
    // Removing the selection collapses it onto the caret, so the caret stays where it was.
    if (selectionIndex == 0) edit()->setSelection(edit()->cursorPosition(), edit()->cursorPosition());
}

void BigTextEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex != 0) return;
    // startOffset becomes the anchor and endOffset the caret, so the caret ends up at endOffset.
    edit()->setSelection(static_cast<qint64>(toByte(startOffset)), static_cast<qint64>(toByte(endOffset)));
}

int BigTextEditAccessible::cursorPosition() const { return toUnit(edit()->cursor_); }

void BigTextEditAccessible::setCursorPosition(int position) {
    const auto at = static_cast<qint64>(toByte(position));
    edit()->setSelection(at, at);
}

QString BigTextEditAccessible::text(int startOffset, int endOffset) const {
    // Empty or reversed ranges return an empty string without reading the document.
    if (endOffset <= startOffset) return QString();
    const std::uint64_t a = toByte(startOffset), b = toByte(endOffset);
    const std::string bytes = edit()->doc_->read(a, b - a);
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

void BigTextEditAccessible::itemAt(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const {
    const TextDocument& doc = *edit()->doc_;
    const int count = characterCount();
    offset = std::clamp(offset, 0, count);
    const std::uint64_t pos = toByte(offset);
    switch (type) {
    case QAccessible::CharBoundary: {
        std::uint64_t next = pos;
        // A line break counts as one item, so CR LF with a breakLength of 2 is one character.
        // Otherwise UTF-8 continuation bytes are skipped: at a two-byte é, next is pos+2, which is
        // one unit later. At the end of the text next equals pos and the item is empty.
        if (pos < doc.size()) {
            if (const int bl = doc.breakLength(pos)) next = pos + static_cast<std::uint64_t>(bl);
            else {
                next = pos + 1;
                while (next < doc.size() && IsUtf8Continuation(doc.byteAt(next))) ++next;
            }
        }
        *start = offset;
        *end = toUnit(next);
        return;
    }
    case QAccessible::LineBoundary:
    case QAccessible::ParagraphBoundary: {
        // Lines and paragraphs both run from the line start to past its break, so each break
        // belongs to the line it ends.
        const std::uint64_t ls = doc.lineStart(pos), le = doc.lineEnd(pos);
        *start = toUnit(ls);
        *end = toUnit(le + static_cast<std::uint64_t>(doc.breakLength(le)));
        return;
    }
    case QAccessible::NoBoundary:
        *start = 0;
        *end = count;
        return;
    case QAccessible::WordBoundary:
    case QAccessible::SentenceBoundary:
        break;
    }
    // Words and sentences: look within the line, in a window around the offset.
    const std::uint64_t ls = std::max(doc.lineStart(pos), pos > kWindow ? pos - kWindow : 0);
    const std::uint64_t le = std::min(doc.lineEnd(pos), pos + kWindow);
    const int base = toUnit(ls);
    const QString local = text(base, toUnit(le));
    QTextBoundaryFinder finder(type == QAccessible::WordBoundary ? QTextBoundaryFinder::Word : QTextBoundaryFinder::Sentence,
                               local);
    const int rel = std::clamp(offset - base, 0, static_cast<int>(local.size()));
    finder.setPosition(rel);
    // The item starts at rel if rel is a boundary, otherwise at the previous boundary. A -1 (no
    // boundary found) becomes 0.
    int s = finder.isAtBoundary() ? rel : finder.toPreviousBoundary();
    if (s < 0) s = 0;
    finder.setPosition(rel);
    int e = finder.toNextBoundary();
    // With no usable next boundary, the item runs to the end of the window.
    if (e < 0 || e <= s) e = std::max(s, static_cast<int>(local.size()));
    // At the line's end the window holds nothing after rel, so the character lookup returns the
    // break itself, or an empty item at the end of the text.
    if (rel == local.size()) {
        // At the line's end: the line break is an item of its own.
        itemAt(offset, QAccessible::CharBoundary, start, end);
        return;
    }
    *start = base + s;
    *end = base + e;
}

QString BigTextEditAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                            int* endOffset) const {
    itemAt(offset, boundaryType, startOffset, endOffset);
    return text(*startOffset, *endOffset);
}

QString BigTextEditAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                                int* startOffset, int* endOffset) const {
    int s, e;
    itemAt(offset, boundaryType, &s, &e);
    // The item before is the one that holds unit s-1. There is none at the start of the text.
    if (s <= 0) {
        *startOffset = *endOffset = 0;
        return QString();
    }
    return textAtOffset(s - 1, boundaryType, startOffset, endOffset);
}

QString BigTextEditAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                               int* endOffset) const {
    int s, e;
    itemAt(offset, boundaryType, &s, &e);
    // The item after starts where this one ends. There is none once the end reaches the character
    // count.
    if (e >= characterCount()) {
        *startOffset = *endOffset = characterCount();
        return QString();
    }
    return textAtOffset(e, boundaryType, startOffset, endOffset);
}

int BigTextEditAccessible::characterCount() const {
    return static_cast<int>(std::min<std::uint64_t>(INT_MAX, edit()->doc_->utf16Length()));
}

QRect BigTextEditAccessible::characterRect(int offset) const {
    const std::uint64_t pos = toByte(offset);
    const QRect at = edit()->rectAt(pos);
    // The width defaults to charWidth_. For a character that is not a break, it is measured as the
    // gap to the next character's caret box when that box is on the same row and further right.
    int width = static_cast<int>(edit()->charWidth_);
    if (pos < edit()->doc_->size() && !edit()->doc_->breakLength(pos)) {
        int s, e;
        itemAt(offset, QAccessible::CharBoundary, &s, &e);
        const QRect next = edit()->rectAt(toByte(e));
        if (next.top() == at.top() && next.left() > at.left()) width = next.left() - at.left();
    }
    const QRect local(at.left(), at.top(), width, at.height());
    // The box is built in viewport coordinates and then mapped to screen coordinates, as the
    // interface expects.
    return QRect(edit()->viewport()->mapToGlobal(local.topLeft()), local.size());
}

int BigTextEditAccessible::offsetAtPoint(const QPoint& point) const {
    const QPoint local = edit()->viewport()->mapFromGlobal(point);
    // Points outside the viewport give -1 rather than the nearest offset.
    if (!edit()->viewport()->rect().contains(local)) return -1;
    return toUnit(static_cast<std::uint64_t>(edit()->positionAt(local)));
}

void BigTextEditAccessible::scrollToSubstring(int startIndex, int endIndex) {
    // The start is made visible last, so its scroll is the one that stands when the range is
    // taller than the view.
    edit()->ensureVisible(toByte(endIndex));
    edit()->ensureVisible(toByte(startIndex));
    edit()->viewport()->update();
}

// The text has no formatting: the whole text is one run with no attributes.
QString BigTextEditAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    (void)offset;
    *startOffset = 0;
    *endOffset = characterCount();
    return QString();
}

void BigTextEditAccessible::deleteText(int startOffset, int endOffset) { replaceText(startOffset, endOffset, QString()); }

void BigTextEditAccessible::insertText(int offset, const QString& text) { replaceText(offset, offset, text); }

void BigTextEditAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
    // Edits on a read-only editor are dropped without notice.
    if (edit()->isReadOnly()) return;
    // Offsets are ordered first. The change goes through edit as a user edit that is not typing,
    // so it is reported through textEdited and can be undone.
    const std::uint64_t a = toByte(std::min(startOffset, endOffset)), b = toByte(std::max(startOffset, endOffset));
    const QByteArray bytes = text.toUtf8();
    edit()->edit(a, b - a, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), true, false);
}

} // namespace platform::textedit
