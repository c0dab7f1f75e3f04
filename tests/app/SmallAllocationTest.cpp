// Edits in the text area while small allocations fail (a repaint, the text
// area's own undo entry, the owner's bookkeeping): each allocation of an edit
// fails in turn. Whatever fails, the text the window's commands work on, the
// footer's byte count and the shown text agree, and Ctrl+Z steps back exactly
// as it would had the edit (if it stands) run without trouble.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTest>

#include "AppDriver.h"
#include "FailingAllocation.h"
#include "views/ContainerTextArea.h"

namespace tarnex::test {
namespace {

void TypeKey(AppDriver& d, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(d.Editor(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(d.Editor(), &release);
}

void Undo(AppDriver& d) {
    TypeKey(d, Qt::Key_Z, Qt::ControlModifier);
    Settle();
}

TEST(SmallAllocations, AnEditThatRunsOutOfMemoryLeavesTextBufferFooterAndUndoInStep) {
    const allocation::LeaksIgnored leaksIgnored;
    const struct {
        const char* name;
        std::function<void(AppDriver&)> before;
        std::function<void(AppDriver&)> edit;
    } cases[] = {
        {"a key after a moved caret",
         [](AppDriver& d) {
             d.Type("abc");
             TypeKey(d, Qt::Key_Left);
         },
         [](AppDriver& d) { TypeKey(d, Qt::Key_unknown, Qt::NoModifier, "x"); }},
        {"a key that extends what was typed", [](AppDriver& d) { d.Type("abc"); },
         [](AppDriver& d) { TypeKey(d, Qt::Key_unknown, Qt::NoModifier, "x"); }},
        {"Backspace", [](AppDriver& d) { d.Type("abc"); }, [](AppDriver& d) { TypeKey(d, Qt::Key_Backspace); }},
        {"Ctrl+V over a selection",
         [](AppDriver& d) {
             d.Type("abc");
             TypeKey(d, Qt::Key_Left, Qt::ShiftModifier);
             QGuiApplication::clipboard()->setText("PPP");
         },
         [](AppDriver& d) { TypeKey(d, Qt::Key_V, Qt::ControlModifier); }},
        {"Ctrl+Z",
         [](AppDriver& d) {
             d.Type("abc");
             TypeKey(d, Qt::Key_Left);
             TypeKey(d, Qt::Key_unknown, Qt::NoModifier, "x");
         },
         [](AppDriver& d) { Undo(d); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // What the text is after the edit, and what Ctrl+Z then shows, with and without the edit.
        std::string edited, undoneAfterEdit, undoneWithoutEdit;
        {
            AppDriver d;
            c.before(d);
            Undo(d);
            undoneWithoutEdit = d.TextPieces();
        }
        {
            AppDriver d;
            c.before(d);
            c.edit(d);
            Settle();
            edited = d.TextPieces();
            Undo(d);
            undoneAfterEdit = d.TextPieces();
        }
        for (long n = 1;; ++n) {
            SCOPED_TRACE("allocation " + std::to_string(n));
            AppDriver d;
            c.before(d);
            Settle();
            const std::string before = d.TextPieces();
            allocation::Arm(n);
            try {
                c.edit(d);
                // What the edit posted runs while the failure is still armed.
                Settle();
            } catch (const std::bad_alloc&) {
                // The event itself could not be made, or Qt let the failure through.
            }
            const bool failed = allocation::Disarm();
            const std::string shown = d.TextPieces();
            ASSERT_TRUE(shown == before || shown == edited) << shown;
            EXPECT_EQ(d.Buffer(), shown);
            EXPECT_EQ(d.ByteCount(), std::to_string(shown.size()) + " bytes");
            Undo(d);
            EXPECT_EQ(d.TextPieces(), shown == edited ? undoneAfterEdit : undoneWithoutEdit);
            if (!failed)
                break;
        }
    }
}

} // namespace
} // namespace tarnex::test
