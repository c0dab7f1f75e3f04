// BigTextEdit on Qt's offscreen platform, driven by keys, mouse, drops, input
// methods and accessibility queries as a user or a screen reader would.
#include "platform/ui/textedit/BigTextEdit.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/textedit/TextDocument.h"
#include "platform/ui/Application.h"

using platform::MemoryBlock;
using platform::textedit::BigTextEdit;

namespace {

// Makes sure the platform runtime is set up before handing out the global qApp.
QApplication& App() {
    platform::Runtime::Ensure();
    return *qApp;
}

class BigTextEditTest : public ::testing::Test {
protected:
    // Each test gets a fresh 400 by 240 edit that is shown, active and focused. Pending events are
    // handled so that its geometry and focus are settled before any key is sent.
    void SetUp() override {
        App();
        edit = std::make_unique<BigTextEdit>();
        edit->resize(400, 240);
        edit->show();
        edit->activateWindow();
        edit->setFocus();
        QApplication::processEvents();
    }
    // set replaces the whole text, and text reads it back as bytes; keys and key send their clicks
    // to the edit itself.
    void set(std::string_view s) { edit->setText(MemoryBlock::FromString(s)); }
    std::string text() const { return std::string(edit->text().View()); }
    void keys(const QString& s) { QTest::keyClicks(edit.get(), s); }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(edit.get(), k, m); }
    // Asked as the platform's input method asks.
    QVariant imQuery(Qt::InputMethodQuery q) {
        QInputMethodQueryEvent ev(q);
        QApplication::sendEvent(edit.get(), &ev);
        return ev.value(q);
    }

    std::unique_ptr<BigTextEdit> edit;
};

} // namespace

// The 12 bytes are a, CR LF, b, CR, c, LF, NUL, d and EF BB BF; the string's length is given so
// that the NUL stays in.
TEST_F(BigTextEditTest, SetTextIsSharedAndNotAnEdit) {
    QSignalSpy edited(edit.get(), &BigTextEdit::textEdited);
    const MemoryBlock block = MemoryBlock::FromString(std::string("a\r\nb\rc\n\0d\xEF\xBB\xBF", 12));
    edit->setText(block);
    // IsSameBlock checks that the edit holds the given block itself.
    EXPECT_TRUE(edit->text().IsSameBlock(block));
    EXPECT_EQ(edit->byteLength(), 12);
    // setText emits no textEdited and leaves nothing to undo.
    EXPECT_EQ(edited.count(), 0);
    EXPECT_FALSE(edit->isUndoAvailable());
}

TEST_F(BigTextEditTest, TypingEditsOnlyWhatIsTypedAndKeepsLineEnds) {
    set(std::string("one\r\ntwo\rthree\0\xEF\xBB\xBF", 18));
    QSignalSpy edited(edit.get(), &BigTextEdit::textEdited);
    key(Qt::Key_End, Qt::ControlModifier);
    keys("!");
    // Only the typed byte is added at the end, and no break or other byte is rewritten.
    EXPECT_EQ(text(), std::string("one\r\ntwo\rthree\0\xEF\xBB\xBF!", 19));
    EXPECT_EQ(edited.count(), 1);
}

// With the caret after a, Return inserts the same kind of break that the text already uses.
TEST_F(BigTextEditTest, EnterTakesTheTextsLineEndStyle) {
    struct Case { const char* text; const char* expected; };
    const Case cases[] = {
        {"ab\r\ncd", "a\r\nb\r\ncd"},
        {"ab\ncd", "a\nb\ncd"},
        {"ab\rcd", "a\rb\rcd"},
    };
    for (const Case& c : cases) {
        set(c.text);
        key(Qt::Key_Right);
        key(Qt::Key_Return);
        EXPECT_EQ(text(), c.expected) << c.text;
    }
}

TEST_F(BigTextEditTest, CaretStepsOverCrLfAsOneAndBackspaceRemovesIt) {
    set("ab\r\ncd");
    // On the first line End stops at 2, before the CR LF, and Right steps over both bytes to 4.
    key(Qt::Key_End);
    EXPECT_EQ(edit->cursorPosition(), 2);
    key(Qt::Key_Right);
    EXPECT_EQ(edit->cursorPosition(), 4);
    key(Qt::Key_Left);
    EXPECT_EQ(edit->cursorPosition(), 2);
    key(Qt::Key_Right);
    // Backspace at 4 removes both bytes of the break and leaves the caret at 2, so Delete then
    // removes c.
    key(Qt::Key_Backspace);
    EXPECT_EQ(text(), "abcd");
    key(Qt::Key_Delete);
    EXPECT_EQ(text(), "abd");
}

TEST_F(BigTextEditTest, MultiByteCharactersMoveAndDeleteWhole) {
    set("a\xC3\xA9\xF0\x9F\x98\x80z"); // a, e-acute, emoji, z
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    EXPECT_EQ(edit->cursorPosition(), 3);
    key(Qt::Key_Right);
    // One Right moves past all four bytes of the emoji, from 3 to 7, and Backspace then removes
    // them together.
    EXPECT_EQ(edit->cursorPosition(), 7);
    key(Qt::Key_Backspace);
    EXPECT_EQ(text(), "a\xC3\xA9z");
    key(Qt::Key_Home);
    key(Qt::Key_Delete);
    // The first Delete removes a, the second both bytes of e-acute.
    key(Qt::Key_Delete);
    EXPECT_EQ(text(), "z");
}

TEST_F(BigTextEditTest, KeyboardSelectionAndClipboard) {
    set("alpha beta\r\ngamma");
    // Ctrl+Shift+Right selects the first word; only the selection's first five bytes are compared.
    key(Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(std::string(edit->selectedText().View()).substr(0, 5), "alpha");
    key(Qt::Key_End, Qt::ShiftModifier);
    // From the end of line one, Shift+Down lands at the end of the shorter second line, so the
    // whole text is selected.
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(edit->selectedText().View(), "alpha beta\r\ngamma");
    key(Qt::Key_C, Qt::ControlModifier);
    // The clipboard text keeps the CR LF as it is.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString("alpha beta\r\ngamma"));
    key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(text(), "");
    key(Qt::Key_V, Qt::ControlModifier);
    key(Qt::Key_V, Qt::ControlModifier);
    // Cut empties the text; pasting twice puts the text after itself.
    EXPECT_EQ(text(), "alpha beta\r\ngammaalpha beta\r\ngamma");
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(edit->selectedText().Size(), text().size());
}

// The clipboard gets the selected bytes as UTF-8 text, whether the selection
// lies in the text as set, in typed text, or across both.
TEST_F(BigTextEditTest, CopyTakesTheSelectedBytesWhereverTheyLie) {
    // 13 bytes: a, b, e-acute in two bytes, c, d, the byte FF, e, f, CR LF, g, h.
    const std::string original = "ab\xC3\xA9" "cd\xFF" "ef\r\ngh";
    struct Case {
        std::string typed; // typed after "ab" first, if any
        qint64 anchor, cursor;
    };
    // The case 3 to 9 starts inside e-acute and takes in FF, so the clipboard is compared with
    // whatever QString::fromUtf8 makes of those same bytes.
    const Case cases[] = {
        {"", 0, qint64(original.size())}, // all of the text as set
        {"", 4, 2},                        // inside it, backwards, from a character's middle
        {"", 3, 9},
        {"XY", 1, 6},                      // across the text as set and the typed text
        {"XY", 2, 4},                      // the typed text alone
    };
    for (const Case& c : cases) {
        set(original);
        if (!c.typed.empty()) {
            // Typing with the caret at 2 puts the typed bytes between b and e-acute.
            edit->setSelection(2, 2);
            keys(QString::fromStdString(c.typed));
        }
        edit->setSelection(c.anchor, c.cursor);
        // Worked out aside: reading the whole text would join its pieces into one.
        const std::string all = original.substr(0, 2) + c.typed + original.substr(2);
        // min and abs allow a backward selection: anchor 4 and cursor 2 take bytes 2 and 3, the
        // e-acute.
        const std::string bytes = all.substr(std::min(c.anchor, c.cursor), std::abs(c.cursor - c.anchor));
        key(Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(bytes.data(), qsizetype(bytes.size())))
            << c.typed << " " << c.anchor << ".." << c.cursor;
    }
}

// A large paste becomes a piece of its own: the same bytes as Qt's own conversion
// (lone surrogates too), over the selection, undone and redone as one step.
TEST_F(BigTextEditTest, LargePasteIsTheClipboardsTextInUtf8) {
    // 1 << 20 copies of e-acute, two bytes each in UTF-8, so 2 MiB.
    const QString middle(1 << 20, QChar(u'\u00E9'));
    // The expected bytes come from QString::toUtf8, so whatever Qt makes of a lone surrogate is
    // what the edit must store.
    const QString pasted[] = {
        QString(QChar(0xDC00)) + middle + QStringLiteral("\r\nend"), // a lone low surrogate first
        QStringLiteral("x\r") + middle + QChar(0xD800),                 // a high surrogate last, after a CR
        QString(16383, QChar(u'y')) + QStringLiteral("\U0001F600\u4E2D") + middle, // a pair where slices of the text meet
    };
    for (const QString& clip : pasted) {
        set("ab\ncd");
        QGuiApplication::clipboard()->setText(clip);
        // The selection 1 to 4 covers b, LF and c of ab LF cd, so the paste ends up between a and
        // d.
        edit->setSelection(1, 4);
        key(Qt::Key_V, Qt::ControlModifier);
        const QByteArray utf8 = clip.toUtf8();
        const std::string expected = "a" + utf8.toStdString() + "d";
        ASSERT_EQ(text(), expected);
        // document().size() must agree with the length of the text read back.
        EXPECT_EQ(edit->document().size(), expected.size());
        // One Ctrl+Z undoes the whole paste, and one Ctrl+Shift+Z redoes it.
        key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(text(), "ab\ncd");
        key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(text(), expected);
        // The document's own consistency check must hold after paste, undo and redo.
        EXPECT_TRUE(edit->document().checkInvariants());
    }
}

TEST_F(BigTextEditTest, UndoAndRedoRestoreExactBytes) {
    // Seven bytes, ending in NUL.
    const std::string original("x\r\ny\rz\0", 7);
    set(original);
    QSignalSpy edited(edit.get(), &BigTextEdit::textEdited);
    // Down moves to the start of the second line, offset 3, where hello goes in.
    key(Qt::Key_Down);
    keys("hello");
    key(Qt::Key_Backspace);
    key(Qt::Key_Z, Qt::ControlModifier);
    // After hello and a Backspace, the first undo brings back the o: 3 + 5 + 4 = 12 bytes.
    EXPECT_EQ(text(), std::string("x\r\nhelloy\rz\0", 12));
    key(Qt::Key_Z, Qt::ControlModifier); // typing run undone as one step
    EXPECT_EQ(text(), original);
    EXPECT_FALSE(edit->isUndoAvailable());
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(text(), std::string("x\r\nhelloy\rz\0", 12));
    // Five letters and one Backspace emit textEdited 6 times; the two undos and the redo add 3, so
    // undo and redo emit it too.
    EXPECT_EQ(edited.count(), 6 + 3);
    set("fresh");
    EXPECT_FALSE(edit->isUndoAvailable());
}

TEST_F(BigTextEditTest, ReplaceSelectionFromCodeOrUser) {
    set("abc");
    QSignalSpy edited(edit.get(), &BigTextEdit::textEdited);
    edit->setSelection(1, 2);
    // With false, replaceSelection emits no textEdited; with true it emits one, and Ctrl+Z
    // afterwards takes back only the ! replacement.
    edit->replaceSelection("XY", false);
    EXPECT_EQ(text(), "aXYc");
    EXPECT_EQ(edited.count(), 0);
    edit->replaceSelection("!", true);
    EXPECT_EQ(text(), "aXY!c");
    EXPECT_EQ(edited.count(), 1);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(text(), "aXYc");
}

TEST_F(BigTextEditTest, ReadOnlyRefusesTypingButAllowsSelectionAndCopy) {
    set("keep");
    // After setReadOnly, typing, Backspace, Return and paste leave the text as it was, while
    // Ctrl+A and Ctrl+C still select and copy.
    edit->setReadOnly(true);
    keys("x");
    key(Qt::Key_Backspace);
    key(Qt::Key_Return);
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_C, Qt::ControlModifier);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text(), "keep");
    // The clipboard holds keep from Ctrl+C, so a paste that had gone through would have doubled
    // the text.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString("keep"));
}

TEST_F(BigTextEditTest, TabIsTypedNotFocusChange) {
    set("");
    // Tab inserts a tab character, and focus stays on the edit instead of moving on.
    key(Qt::Key_Tab);
    EXPECT_EQ(text(), "\t");
    EXPECT_TRUE(edit->hasFocus());
}

TEST_F(BigTextEditTest, MouseClickDragDoubleAndTripleClick) {
    set("first line\r\nsecond words here\r\nthird");
    QWidget* vp = edit->viewport();
    // The caret's rectangle at offset 0 gives the first row's centre, and its height gives the row
    // pitch used for the other rows.
    const QRect caret0 = edit->cursorRect();
    // Click on the second row, far right: caret at that line's end.
    const int row = caret0.height();
    QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(390, caret0.center().y() + row));
    // Offsets: the first line is 0 to 9 with CR LF at 10 and 11, and the second line is 12 to 28,
    // so it ends at 29; the third line runs from 31 to the end at 36.
    EXPECT_EQ(edit->cursorPosition(), 29);
    // Drag from the start of row 1 to row 3 selects across the breaks.
    QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(1, caret0.center().y()));
    QTest::mouseMove(vp, QPoint(390, caret0.center().y() + 2 * row));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(390, caret0.center().y() + 2 * row));
    EXPECT_EQ(edit->anchorPosition(), 0);
    // Dragging from row one's left edge to row three's right edge selects from 0 to the text's end
    // at 36.
    EXPECT_EQ(edit->cursorPosition(), 36);
    // Double-click selects a word, a third click the whole line with its break.
    const QPoint onWords(edit->cursorRect().x(), caret0.center().y() + row);
    // Puts the caret at 19, the w of words, to learn that word's x from cursorRect; the
    // double-click lands 2 pixels right of the caret's centre.
    edit->setSelection(19, 19);
    const QPoint wordsPoint(edit->cursorRect().center().x() + 2, caret0.center().y() + row);
    QTest::mouseDClick(vp, Qt::LeftButton, {}, wordsPoint);
    EXPECT_EQ(edit->selectedText().View(), "words");
    // A third click at the same point, right after the double-click, selects the second line, 12
    // to 30, with its CR LF.
    QTest::mousePress(vp, Qt::LeftButton, {}, wordsPoint);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, wordsPoint);
    EXPECT_EQ(edit->selectedText().View(), "second words here\r\n");
    (void)onWords;
}

TEST_F(BigTextEditTest, ContextMenuIsLeftToTheOwner) {
    QSignalSpy wanted(edit.get(), &BigTextEdit::contextMenuWanted);
    // A mouse context-menu event on the viewport opens no menu of the edit's own; it is reported
    // through contextMenuWanted.
    QContextMenuEvent ev(QContextMenuEvent::Mouse, QPoint(10, 12), edit->viewport()->mapToGlobal(QPoint(10, 12)));
    QApplication::sendEvent(edit->viewport(), &ev);
    ASSERT_EQ(wanted.count(), 1);
    // The signal's first argument is the global position, and its second is the same point in the
    // edit's own coordinates.
    EXPECT_EQ(wanted.at(0).at(0).toPoint(), edit->viewport()->mapToGlobal(QPoint(10, 12)));
    EXPECT_EQ(wanted.at(0).at(1).toPoint(), edit->mapFromGlobal(edit->viewport()->mapToGlobal(QPoint(10, 12))));

    // From the keyboard, Shift+F10 as the Menu key: at the caret.
    set("abc");
    key(Qt::Key_End);
    // Shift+F10 reports the caret's centre, mapped to global, and types nothing.
    key(Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_EQ(wanted.count(), 2);
    EXPECT_EQ(wanted.at(1).at(0).toPoint(), edit->viewport()->mapToGlobal(edit->cursorRect().center()));
    EXPECT_EQ(text(), "abc");
}

TEST_F(BigTextEditTest, DroppedFilesAreReportedAndTextIsRefused) {
    set("unchanged");
    QSignalSpy dropped(edit.get(), &BigTextEdit::filesDropped);
    QWidget* vp = edit->viewport();
    {
        QMimeData mime;
        // With local file URLs the drag is accepted, and the drop emits filesDropped once with
        // their paths.
        mime.setUrls({QUrl::fromLocalFile("/tmp/one.bin"), QUrl::fromLocalFile("/tmp/two.bin")});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(vp, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(vp, &drop);
    }
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped.at(0).at(0).toStringList(), QStringList({"/tmp/one.bin", "/tmp/two.bin"}));
    {
        QMimeData mime;
        // Plain text is refused at drag enter, and its drop changes neither the text nor the
        // signal count.
        mime.setText("dropped text");
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(vp, &enter);
        EXPECT_FALSE(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(vp, &drop);
    }
    EXPECT_EQ(dropped.count(), 1);
    EXPECT_EQ(text(), "unchanged");
}

TEST_F(BigTextEditTest, MouseEnterIsReportedAndCursorIsIBeam) {
    QSignalSpy entered(edit.get(), &BigTextEdit::mouseEntered);
    // A QEnterEvent sent to the edit itself emits mouseEntered, and the viewport shows an I-beam
    // cursor.
    QEnterEvent ev(QPointF(5, 5), QPointF(5, 5), edit->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(edit.get(), &ev);
    EXPECT_EQ(entered.count(), 1);
    EXPECT_EQ(edit->viewport()->cursor().shape(), Qt::IBeamCursor);
}

TEST_F(BigTextEditTest, EndOfALongTextScrollsIntoViewInBothWrapModes) {
    std::string s;
    // 5000 CR LF lines, then last with no break after it, so Ctrl+End must reach the very last
    // byte.
    for (int i = 0; i < 5000; ++i) s += "line " + std::to_string(i) + " of a text that is long enough to wrap at this width\r\n";
    s += "last";
    for (bool wrap : {false, true}) {
        edit->setWordWrap(wrap);
        set(s);
        key(Qt::Key_End, Qt::ControlModifier);
        // Ctrl+End puts the caret at s.size(), after last.
        EXPECT_EQ(edit->cursorPosition(), static_cast<qint64>(s.size()));
        const QRect caret = edit->cursorRect();
        // In both modes the caret must be scrolled into view, with the vertical bar at its
        // maximum.
        EXPECT_TRUE(edit->viewport()->rect().contains(caret.center())) << wrap;
        EXPECT_EQ(edit->verticalScrollBar()->value(), edit->verticalScrollBar()->maximum());
        key(Qt::Key_Home, Qt::ControlModifier);
        // Ctrl+Home scrolls back, so the first visible position and the bar are both 0.
        EXPECT_EQ(edit->firstVisiblePosition(), 0);
        EXPECT_EQ(edit->verticalScrollBar()->value(), 0);
    }
}

TEST_F(BigTextEditTest, HorizontalScrollBarFollowsTheWidestLineInView) {
    QScrollBar* h = edit->horizontalScrollBar();
    // Waits up to 5 seconds for the horizontal bar's maximum to satisfy the predicate, since the
    // bar is not assumed to change at once.
    const auto settlesAt = [&](auto wanted) { return QTest::qWaitFor([&] { return wanted(h->maximum()); }, 5000); };
    // A 300-character first line, then 200 short lines.
    std::string s = std::string(300, 'w') + "\n";
    for (int i = 0; i < 200; ++i) s += "short " + std::to_string(i) + "\n";
    set(s);
    ASSERT_TRUE(settlesAt([](int max) { return max > 0; }));
    h->setValue(h->maximum());

    // Scrolled away from the long line, the bar shrinks to what is in view; back again, it grows.
    edit->verticalScrollBar()->setValue(100);
    EXPECT_TRUE(settlesAt([](int max) { return max == 0; }));
    EXPECT_EQ(h->value(), 0);
    edit->verticalScrollBar()->setValue(0);
    EXPECT_TRUE(settlesAt([](int max) { return max > 0; }));

    // The long line cut by the user: the bar goes, and the view stands at the start of the lines.
    h->setValue(h->maximum());
    key(Qt::Key_Home, Qt::ControlModifier);
    key(Qt::Key_End, Qt::ShiftModifier);
    key(Qt::Key_Delete);
    EXPECT_TRUE(settlesAt([](int max) { return max == 0; }));
    EXPECT_EQ(h->value(), 0);
    // The view is back at horizontal 0 and the caret is in view.
    EXPECT_TRUE(edit->viewport()->rect().contains(edit->cursorRect().center()));
}

TEST_F(BigTextEditTest, ScrollBarDragShowsTheMatchingLine) {
    std::string s;
    // Line N holds row N, so a line's index and its number agree.
    for (int i = 0; i < 1000; ++i) s += "row " + std::to_string(i) + "\n";
    set(s);
    // Unwrapped, the vertical bar counts lines: value 500 puts row 500 at the top.
    edit->verticalScrollBar()->setValue(500);
    EXPECT_EQ(edit->firstVisiblePosition(), static_cast<qint64>(s.find("row 500\n")));
    // One wheel notch down, delta -120, moves three lines, to row 503 and bar value 503.
    QWheelEvent wheel(QPointF(10, 10), edit->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(edit->viewport(), &wheel);
    EXPECT_EQ(edit->firstVisiblePosition(), static_cast<qint64>(s.find("row 503\n")));
    EXPECT_EQ(edit->verticalScrollBar()->value(), 503);
}

TEST_F(BigTextEditTest, WrappedRowsAndVeryLongLine) {
    // 200000 bytes of x, then CR LF and y.
    const std::string line(200000, 'x');
    set(line + "\r\ny");
    edit->setWordWrap(true);
    // Down moves one row within the wrapped line, not to the next line.
    key(Qt::Key_Down);
    const qint64 oneRow = edit->cursorPosition();
    EXPECT_GT(oneRow, 10);
    EXPECT_LT(oneRow, 200);
    key(Qt::Key_End, Qt::ControlModifier);
    // From the end, after y, two Ups go into the last rows of the long line, past byte 199000.
    key(Qt::Key_Up);
    key(Qt::Key_Up);
    EXPECT_GT(edit->cursorPosition(), 199000);
    keys("Q");
    // Q adds one byte: 200000 + 2 + 1 + 1.
    EXPECT_EQ(text().size(), line.size() + 4);
    edit->setWordWrap(false);
    key(Qt::Key_End, Qt::ControlModifier);
    key(Qt::Key_Up);
    key(Qt::Key_End);
    // Unwrapped, Up from the end goes to the long line, now 200001 bytes with Q, so End puts the
    // caret at 200001, and that must be scrolled into view.
    EXPECT_EQ(edit->cursorPosition(), 200001);
    EXPECT_TRUE(edit->viewport()->rect().contains(edit->cursorRect().center()));
}

TEST_F(BigTextEditTest, InputMethodPreeditAndCommit) {
    set("ab");
    key(Qt::Key_Right);
    QSignalSpy edited(edit.get(), &BigTextEdit::textEdited);
    {
        // A preedit with its cursor at 2 is shown but not stored: the text stays ab, no textEdited
        // is emitted, and the surrounding text reported is ab.
        QInputMethodEvent pre("ka", {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, 2, 1)});
        QApplication::sendEvent(edit.get(), &pre);
    }
    EXPECT_EQ(text(), "ab"); // preedit is shown, not stored
    EXPECT_EQ(edited.count(), 0);
    EXPECT_EQ(imQuery(Qt::ImSurroundingText).toString(), QString("ab"));
    {
        QInputMethodEvent commit;
        // The committed text is inserted at the caret, after a, and emits one textEdited.
        commit.setCommitString(QString::fromUtf8("\xE3\x81\x8B"));
        QApplication::sendEvent(edit.get(), &commit);
    }
    EXPECT_EQ(text(), "a\xE3\x81\x8B" "b");
    EXPECT_EQ(edited.count(), 1);
    // The input method is told 2, although the caret sits after 4 bytes, so this position is not a
    // byte offset.
    EXPECT_EQ(imQuery(Qt::ImCursorPosition).toInt(), 2);
    EXPECT_TRUE(imQuery(Qt::ImEnabled).toBool());
    EXPECT_TRUE(imQuery(Qt::ImCursorRectangle).toRect().isValid());
}

// In UTF-16 units: c, a, f, e-acute are 0 to 3, a blank 4, the emoji 5 and 6, a blank 7, word 8 to
// 11, CR LF 12 and 13, and next line from 14; 23 units in all.
TEST_F(BigTextEditTest, AccessibilityReadsAndEditsInUtf16Units) {
    set("caf\xC3\xA9 \xF0\x9F\x98\x80 word\r\nnext line");
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(edit.get());
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::EditableText);
    EXPECT_TRUE(iface->state().multiLine);
    EXPECT_TRUE(iface->state().editable);
    QAccessibleTextInterface* reader = iface->textInterface();
    QAccessibleEditableTextInterface* editable = iface->editableTextInterface();
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(editable, nullptr);

    const QString expected = QString::fromUtf8("caf\xC3\xA9 \xF0\x9F\x98\x80 word\r\nnext line");
    EXPECT_EQ(reader->characterCount(), expected.size());
    EXPECT_EQ(reader->text(0, reader->characterCount()), expected);
    EXPECT_EQ(iface->text(QAccessible::Value), expected);
    int start = -1, end = -1;
    // Offset 9 lies inside word, so the word boundary yields word.
    EXPECT_EQ(reader->textAtOffset(9, QAccessible::WordBoundary, &start, &end), QString("word"));
    EXPECT_EQ(reader->textAtOffset(3, QAccessible::CharBoundary, &start, &end), QString::fromUtf8("\xC3\xA9"));
    EXPECT_EQ(reader->textAtOffset(5, QAccessible::CharBoundary, &start, &end).size(), 2); // a surrogate pair
    // The line at offset 2 includes its CR LF, 14 units, and the next line starts at 14.
    EXPECT_EQ(reader->textAtOffset(2, QAccessible::LineBoundary, &start, &end), expected.left(14));
    EXPECT_EQ(reader->textAfterOffset(2, QAccessible::LineBoundary, &start, &end), QString("next line"));
    EXPECT_EQ(start, 14);
    EXPECT_EQ(reader->textBeforeOffset(16, QAccessible::LineBoundary, &start, &end), expected.left(14));

    // Units 0 to 4 are the first five bytes: caf and both bytes of e-acute.
    reader->setSelection(0, 0, 4);
    EXPECT_EQ(edit->selectedText().View(), "caf\xC3\xA9");
    EXPECT_EQ(reader->selectionCount(), 1);
    reader->selection(0, &start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 4);
    // 8 units are 11 bytes, because e-acute is one unit but two bytes and the emoji two units but
    // four bytes.
    reader->setCursorPosition(8); // after the surrogate pair: byte 11
    EXPECT_EQ(edit->cursorPosition(), 11);
    EXPECT_EQ(reader->cursorPosition(), 8);
    // A point one pixel right of the caret's centre maps back to unit 8.
    EXPECT_EQ(reader->offsetAtPoint(edit->viewport()->mapToGlobal(edit->cursorRect().center() + QPoint(1, 0))), 8);
    EXPECT_TRUE(reader->characterRect(8).isValid());

    QSignalSpy edited(edit.get(), &BigTextEdit::textEdited);
    // The insert at 8 goes before word, deleting unit 0 removes c, and the last four units, line,
    // become page; each call emits one textEdited.
    editable->insertText(8, QString::fromUtf8("\xE2\x82\xAC"));
    editable->deleteText(0, 1);
    editable->replaceText(reader->characterCount() - 4, reader->characterCount(), "page");
    EXPECT_EQ(text(), "af\xC3\xA9 \xF0\x9F\x98\x80 \xE2\x82\xACword\r\nnext page");
    EXPECT_EQ(edited.count(), 3);
    // Once read-only, the interface state says so, and insertText changes nothing and emits
    // nothing.
    edit->setReadOnly(true);
    EXPECT_TRUE(iface->state().readOnly);
    editable->insertText(0, "no");
    EXPECT_EQ(edited.count(), 3);
}

TEST_F(BigTextEditTest, RandomKeysThenUndoingEverythingRestoresTheBytes) {
    // Every kind of break, NUL, multi-byte characters and a long line, in a narrow area.
    static const char kStart[] = "alpha\r\nbeta\rgamma\ndelta\0epsilon caf\xC3\xA9 \xF0\x9F\x98\x80\r\r\n\n";
    // sizeof minus one keeps the embedded NUL and drops only the literal's terminator.
    std::string original(kStart, sizeof kStart - 1);
    original += std::string(20000, 'h') + "\r\nend";
    // A narrow 160 by 120 area, so that wrapping breaks the 20000-byte line into many rows.
    edit->resize(160, 120);
    const Qt::Key keysToPress[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up,       Qt::Key_Down,   Qt::Key_Home,
                                   Qt::Key_End,  Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Return, Qt::Key_Backspace,
                                   Qt::Key_Delete, Qt::Key_Tab, Qt::Key_X,        Qt::Key_Z};
    for (bool wrap : {false, true}) {
        edit->setWordWrap(wrap);
        set(original);
        // Fixed seeds make the 600 keys the same on every run, with one sequence per wrap mode.
        std::mt19937 rng(wrap ? 7 : 3);
        for (int i = 0; i < 600; ++i) {
            const Qt::Key k = keysToPress[rng() % std::size(keysToPress)];
            Qt::KeyboardModifiers mods;
            if (rng() % 4 == 0) mods |= Qt::ShiftModifier;
            // Control is never added to X or Z, so both type a letter instead of cutting or
            // undoing; Z also drops Shift.
            if (k != Qt::Key_Z && k != Qt::Key_X && rng() % 5 == 0) mods |= Qt::ControlModifier;
            if (k == Qt::Key_Z) mods = Qt::NoModifier; // typed, not undone
            key(k, mods);
            // Cursor and anchor must stay within the text after every key.
            ASSERT_LE(edit->cursorPosition(), edit->byteLength());
            ASSERT_LE(edit->anchorPosition(), edit->byteLength());
            const std::string now = text();
            const qint64 c = edit->cursorPosition();
            // The caret never sits inside a CR LF or a UTF-8 sequence.
            if (c > 0 && c < static_cast<qint64>(now.size())) {
                ASSERT_FALSE(now[c - 1] == '\r' && now[c] == '\n') << i;
                // A byte whose top two bits are 10 is a UTF-8 continuation byte, so a caret before
                // it would sit inside a character.
                ASSERT_NE(static_cast<std::uint8_t>(now[c]) & 0xC0, 0x80) << i;
            }
        }
        while (edit->isUndoAvailable()) key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(text(), original) << (wrap ? "wrapped" : "unwrapped");
    }
}

TEST_F(BigTextEditTest, WrappedScrollBarLearnsHowManyRowsLinesTake) {
    std::string s;
    // 300 lines, each of line N, 25 words and CR LF, at least 133 bytes per line.
    for (int i = 0; i < 300; ++i) {
        s += "line " + std::to_string(i);
        for (int w = 0; w < 25; ++w) s += " word";
        s += "\r\n";
    }
    edit->setWordWrap(true);
    set(s);
    // grab paints the edit, so the first screen gets laid out.
    edit->grab(); // paints: the first screen teaches the estimate
    QScrollBar* bar = edit->verticalScrollBar();
    int steps = 0;
    // Steps the bar one unit at a time until the first visible position stops moving, with 5000
    // steps as the bound.
    for (qint64 before = -1; before != edit->firstVisiblePosition() && steps < 5000; ++steps) {
        before = edit->firstVisiblePosition();
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    }
    // The loop also counted the final step, which moved nothing.
    --steps; // the last step moved nothing
    // More than 450 steps means that the 300 lines average more than 1.5 rows each.
    EXPECT_GT(steps, 300 + 300 / 2);                 // lines do wrap here
    // The bar's maximum must be within 10% of the rows actually stepped.
    EXPECT_NEAR(bar->maximum(), steps, steps / 10);  // and the bar knows about how far
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(BigTextEditTest, DraggingBelowTheAreaScrollsAndExtendsTheSelection) {
    std::string s;
    // 2000 short lines, far more than fit in the area.
    for (int i = 0; i < 2000; ++i) s += "row " + std::to_string(i) + "\r\n";
    set(s);
    QWidget* vp = edit->viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(5, 5));
    // With the button held 40 pixels below the viewport, the view must scroll on its own within 5
    // seconds.
    QTest::mouseMove(vp, QPoint(5, vp->height() + 40));
    EXPECT_TRUE(QTest::qWaitFor([&] { return edit->firstVisiblePosition() > 0; }, 5000));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(5, vp->height() + 40));
    // The anchor stays at 0, where the press was, and the cursor lies beyond the first visible
    // position.
    EXPECT_EQ(edit->anchorPosition(), 0);
    EXPECT_GT(edit->cursorPosition(), edit->firstVisiblePosition());
    // Released: scrolling stops. A scroll that went on would move the cursor
    // within a few of its steps, so this waits that long for the cursor to move.
    const qint64 atRelease = edit->cursorPosition();
    // qWaitFor returns false when the cursor stays put for the whole 300 ms.
    EXPECT_FALSE(QTest::qWaitFor([&] { return edit->cursorPosition() != atRelease; }, 300));
}

TEST_F(BigTextEditTest, UndoOfLargeAndSmallEditsWhileTheOwnerReadsTheText) {
    // The program reads the whole text after every edit, as the text view does.
    std::string original;
    // Lines are added until the text is at least 4 MiB.
    for (int i = 0; original.size() < (4u << 20); ++i) original += "line " + std::to_string(i) + "\r\n";
    set(original);
    // Every textEdited makes the edit's whole text be read, as the owner does.
    QObject::connect(edit.get(), &BigTextEdit::textEdited, edit.get(), [this] { (void)edit->text(); });
    // Deleting from 3 to size - 3 leaves the first three and the last three bytes.
    edit->setSelection(3, static_cast<qint64>(original.size()) - 3);
    key(Qt::Key_Delete); // most of the text
    EXPECT_EQ(text(), original.substr(0, 3) + original.substr(original.size() - 3));
    // Then come typed, a Backspace, and a Delete at the start of the text; three undos take back
    // the Delete, the Backspace and the typing run.
    keys("typed");
    key(Qt::Key_Backspace);
    key(Qt::Key_Home, Qt::ControlModifier);
    key(Qt::Key_Delete);
    key(Qt::Key_Z, Qt::ControlModifier);
    key(Qt::Key_Z, Qt::ControlModifier);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(text(), original.substr(0, 3) + original.substr(original.size() - 3));
    // The fourth undo brings back the large deletion.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(text(), original);
    // Ctrl+Y redoes the large delete and then the typing run; the Backspace is not redone, so
    // typed stays whole.
    key(Qt::Key_Y, Qt::ControlModifier);
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(text(), original.substr(0, 3) + "typed" + original.substr(original.size() - 3));
}

TEST_F(BigTextEditTest, LargeTextShowsAtOnceAndItsScrollBarBecomesExact) {
    std::string s;
    // Lines are added until the text is at least 20 MiB.
    for (int i = 0; s.size() < (20u << 20); ++i) s += "line " + std::to_string(i) + "\r\n";
    std::uint64_t lines = 1;
    // One more line than LF bytes, since the text ends with CR LF and an empty last line follows
    // it.
    for (char c : s) lines += c == '\n';
    set(s); // indexed on other threads
    // The first screen is shown at position 0 without waiting.
    edit->grab();
    EXPECT_EQ(edit->firstVisiblePosition(), 0);
    QScrollBar* bar = edit->verticalScrollBar();
    // The bar is exact when its maximum plus its page step equals the line count.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->maximum() + bar->pageStep() == static_cast<int>(lines); }, 5000));
    bar->setValue(bar->maximum() / 2);
    // Line N begins with line N, so the bar's value names the line expected at the top.
    EXPECT_EQ(edit->firstVisiblePosition(), static_cast<qint64>(s.find("line " + std::to_string(bar->value()) + "\r\n")));
}

// Hex or URL output of large data is one long line: it is shown, scrolled and
// clicked into while the text's line index is still being built, just as once
// it is built, and the index is not waited for until an edit needs it.
TEST_F(BigTextEditTest, LongFirstLineIsUsableBeforeTheIndexIsBuilt) {
    using platform::textedit::IndexedBuffer;
    // Calls HoldForTests(true) on construction and HoldForTests(false) on destruction, so the hold
    // also ends when an assertion leaves the block early.
    struct Hold {
        Hold() { IndexedBuffer::HoldForTests(true); }
        ~Hold() { IndexedBuffer::HoldForTests(false); }
    };
    // 17 MiB of hex digits with no line break, making a single line.
    std::string s(17u << 20, '0');
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = "0123456789abcdef"[i % 16];
    const QPoint points[] = {{10, 5}, {200, 5}, {10, 60}, {390, 150}};
    // Vertical maximum, vertical value and horizontal maximum, for comparing the bars before and
    // after the index is built.
    const auto bars = [&] {
        return std::vector<int>{edit->verticalScrollBar()->maximum(), edit->verticalScrollBar()->value(),
                                edit->horizontalScrollBar()->maximum()};
    };
    for (bool wrap : {false, true}) {
        SCOPED_TRACE(wrap);
        edit->setWordWrap(wrap);
        std::vector<qint64> seen;
        qint64 top = 0, clicked = 0;
        QRect caret;
        {
            // Everything inside this block runs while the hold is in force.
            Hold hold;
            set(s);
            QApplication::processEvents(); // the scroll bars take their room
            edit->grab();
            EXPECT_EQ(edit->firstVisiblePosition(), 0);
            QWheelEvent wheel(QPointF(50, 50), edit->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(edit->viewport(), &wheel);
            edit->grab();
            top = edit->firstVisiblePosition();
            // Positions under four points, recorded while the hold is in force, must equal those
            // found once the index is built.
            for (QPoint p : points) seen.push_back(edit->positionAt(p));
            QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, QPoint(200, 30));
            clicked = edit->cursorPosition();
            caret = edit->cursorRect();
            // Still held here, so no step above waited for the index.
            EXPECT_TRUE(IndexedBuffer::HeldForTests()); // nothing waited for the index
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return edit->document().indexReady(); }, 5000));
        edit->grab();
        // Unwrapped, the text is one line and the wheel cannot move down; wrapped, the wheel moves
        // down rows of that line.
        EXPECT_EQ(top > 0, wrap); // wrapped, the wheel moved down rows of the line
        EXPECT_EQ(edit->firstVisiblePosition(), top);
        std::vector<qint64> now;
        for (QPoint p : points) now.push_back(edit->positionAt(p));
        EXPECT_EQ(now, seen);
        EXPECT_EQ(edit->cursorRect(), caret);
        QApplication::processEvents();
        const std::vector<int> settled = bars();
        // The typed byte must land at the clicked position, and the length grows by one.
        keys("!");
        EXPECT_EQ(edit->byteLength(), static_cast<qint64>(s.size()) + 1);
        // Reads three bytes around the click: the digit before it, the !, and the digit that was
        // at the click.
        EXPECT_EQ(edit->document().read(static_cast<std::uint64_t>(clicked) - 1, 3),
                  s.substr(static_cast<std::size_t>(clicked) - 1, 1) + "!" + s[static_cast<std::size_t>(clicked)]);
        // The bars end as those of the same text shown once indexed (wrapped rows
        // are an estimate learnt from what was laid out: not compared).
        set(s);
        EXPECT_TRUE(QTest::qWaitFor([&] { return edit->document().indexReady(); }, 5000));
        edit->grab();
        QApplication::processEvents();
        // Wrapped row counts are an estimate, so the vertical maximum is compared only unwrapped;
        // the horizontal maximum is compared in both modes.
        if (!wrap) EXPECT_EQ(bars()[0], settled[0]);
        EXPECT_EQ(bars()[2], settled[2]);
    }
}
