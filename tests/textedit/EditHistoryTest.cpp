// Undo and redo of the text model without a view: steps put back the exact
// bytes, typed runs merge only where the caret kept on typing.
#include "platform/textedit/EditHistory.h"
#include "platform/textedit/TextDocument.h"

#include <gtest/gtest.h>

#include <string>

using platform::MemoryBlock;
using platform::textedit::EditHistory;
using platform::textedit::TextDocument;

namespace {

// Replaces as the view does: recorded before and after.
void Replace(TextDocument& doc, EditHistory& history, std::uint64_t pos, std::uint64_t len, std::string_view bytes,
             bool typing) {
    history.beforeReplace(doc, pos, len, pos, pos, typing);
    doc.replace(pos, len, bytes);
    history.afterReplace(doc, pos, bytes.size());
    history.setTypingRun(typing);
}

bool Undo(TextDocument& doc, EditHistory& history) {
    const EditHistory::Step* step = history.undo();
    if (step) doc.replace(step->pos, step->insertedLen, step->removed);
    return step != nullptr;
}

bool Redo(TextDocument& doc, EditHistory& history) {
    const EditHistory::Step* step = history.redo();
    if (step) doc.replace(step->pos, step->removedLen, step->inserted);
    return step != nullptr;
}

TEST(EditHistory, UndoAndRedoPutBackTheExactBytes) {
    const std::string original("one\r\ntwo\0\xFF three", 17);
    TextDocument doc;
    doc.setText(MemoryBlock::FromString(original));
    EditHistory history;
    Replace(doc, history, 3, 5, "", false);             // a break and a word out
    Replace(doc, history, 0, 0, "\xE2\x82\xAC", false); // a character in
    const std::string edited = doc.read(0, doc.size());
    ASSERT_TRUE(Undo(doc, history));
    ASSERT_TRUE(Undo(doc, history));
    EXPECT_FALSE(Undo(doc, history));
    EXPECT_EQ(doc.read(0, doc.size()), original);
    ASSERT_TRUE(Redo(doc, history));
    ASSERT_TRUE(Redo(doc, history));
    EXPECT_FALSE(history.canRedo());
    EXPECT_EQ(doc.read(0, doc.size()), edited);
}

TEST(EditHistory, TypingMergesOnlyWhileTheRunGoesOn) {
    TextDocument doc;
    doc.setText(MemoryBlock::FromString("ab"));
    EditHistory history;
    Replace(doc, history, 1, 0, "x", true);
    Replace(doc, history, 2, 0, "y", true); // goes on: one step
    history.setTypingRun(false);            // the caret moved
    Replace(doc, history, 3, 0, "z", true);
    Replace(doc, history, 0, 0, "w", true); // elsewhere: a step of its own
    EXPECT_EQ(doc.read(0, doc.size()), "waxyzb");
    ASSERT_TRUE(Undo(doc, history));
    EXPECT_EQ(doc.read(0, doc.size()), "axyzb");
    ASSERT_TRUE(Undo(doc, history));
    EXPECT_EQ(doc.read(0, doc.size()), "axyb");
    ASSERT_TRUE(Undo(doc, history));
    EXPECT_EQ(doc.read(0, doc.size()), "ab");
    EXPECT_FALSE(history.canUndo());
}

TEST(EditHistory, ANewEditDropsWhatCouldBeRedone) {
    TextDocument doc;
    doc.setText(MemoryBlock::FromString("abc"));
    EditHistory history;
    Replace(doc, history, 0, 1, "", false);
    ASSERT_TRUE(Undo(doc, history));
    EXPECT_TRUE(history.canRedo());
    Replace(doc, history, 3, 0, "d", false);
    EXPECT_FALSE(history.canRedo());
    history.clear();
    EXPECT_FALSE(history.canUndo());
}

} // namespace
