// The text view on real widgets: text kept exactly through set, read and the
// user's edits; wrap switching; the context menu with the clipboard; drops.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QWidget>

#include <string>
#include <vector>

#include "OsFacts.h"
#include "commands/MenuBar1.h"
#include "layout/Streams.h"
#include "platform/data/DebugLog.h"
#include "platform/data/TextEncoding.h"
#include "platform/ui/DragItem.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TextArea.h"
#include "views/ContainerTextArea.h"
#include "views/GuiDriver.h"

namespace tarnex {
namespace {

using platform::String;
using platform::TextArea;
using test::ControlOf;
using test::HostWindow;

// The view as a window places it: full width, above a 23-pixel footer.
constexpr auto kInstance = layout::streams::WindowMain::InstanceStream(
    0xFFFFFF, false, true, 632, 376, "", 0, 2, true, 0, false, layout::Str("AllText", ""));

// Copies the String's bytes from View(), so comparisons are byte for byte, NULs and line ends
// included.
std::string Bytes(const String& s) { return std::string(s.View()); }

// Each test hosts one text view, placed by kInstance in a 632 by 400 window, and records what its
// TextChanged and FileDropped events report. h and nh are the view's two areas:
// DisplayTextarea(false) shows h and DisplayTextarea(true) shows nh.
class TextViewTest : public ::testing::Test {
protected:
    void SetUp() override { Make(true); }

    // open chooses between a shown window and one that is only built. Calling Make again replaces
    // the window and every pointer the fixture holds.
    void Make(bool open) {
        auto create = [this](HostWindow& w) {
            auto& v = w.CreateControl<ContainerTextArea>("ContainerTextArea1", kInstance.view());
            // The handler reads AllText at the time of the event, so seen records what the owner
            // would read, not just that a change happened.
            v.TextChanged.Attach([this](ContainerTextArea& sender) {
                seen.push_back(Bytes(sender.AllText()));
            });
            v.FileDropped.Attach([this](ContainerTextArea&, const platform::FolderItem& f) {
                dropped.push_back(f.NativePath().toStdString());
            });
        };
        window = open ? HostWindow::Open(632, 400, create) : HostWindow::Built(632, 400, create);
        view = &window->ControlAs<ContainerTextArea>("ContainerTextArea1");
        h = &ControlOf<TextArea>(*view, "TextArea1h");
        nh = &ControlOf<TextArea>(*view, "TextArea1nh");
    }

    void TearDown() override {
        if (window)
            window->Close();
    }

    // The user puts the caret at the very end and types.
    void TypeAtEnd(TextArea& area, const QString& keys) {
        // Ctrl+End moves the caret to the end of the whole text rather than of the line; empty
        // keys only focus the editor and place the caret.
        QWidget* editor = test::EditorOf(area);
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(editor, keys);
    }

    std::shared_ptr<HostWindow> window;
    ContainerTextArea* view = nullptr;
    TextArea* h = nullptr;
    TextArea* nh = nullptr;
    std::vector<std::string> seen;    // AllText as read in each TextChanged
    std::vector<std::string> dropped; // paths of FileDropped
};

TEST_F(TextViewTest, OpensUnwrappedOverTheWholeView) {
    EXPECT_TRUE(h->Visible());
    EXPECT_FALSE(nh->Visible());
    for (TextArea* area : {h, nh}) {
        // Both areas fill the 632 by 376 view less one pixel on the left and top: 632 - 1 = 631
        // and 376 - 1 = 375.
        EXPECT_EQ(area->Left(), 1);
        EXPECT_EQ(area->Top(), 1);
        EXPECT_EQ(area->Width(), 631);
        EXPECT_EQ(area->Height(), 375);
        EXPECT_TRUE(area->Text().IsEmpty());
    }
    // Raised once, by the switch that the opening makes.
    EXPECT_EQ(seen, std::vector<std::string>{""});
}

TEST_F(TextViewTest, EachAreaLogsItsDropRevocationWhenItOpens) {
    // The capture collects the log lines written while it lives, so only the lines from the window
    // built by Make below count.
    platform::DebugLogCapture log;
    Make(true);
    QStringList revocations;
    for (const QString& line : log.Lines())
        if (line.startsWith(QStringLiteral("RevokeDragDrop result: ")))
            revocations << line;
    // Two lines, one per area, each with result 0; a third area or a missing call changes the
    // count.
    EXPECT_EQ(revocations, QStringList({QStringLiteral("RevokeDragDrop result: 0"),
                                        QStringLiteral("RevokeDragDrop result: 0")}));
}

// Line ends, NUL and a mark must come back byte for byte, before and after an
// edit elsewhere in the text, whichever area shows.
TEST_F(TextViewTest, KeepsTheTextExactlyThroughSetEditAndWrap) {
    // Covers CR LF pairs, lone CRs, an embedded NUL (its length is given as 11 so the literal is
    // not cut at the NUL), a leading UTF-8 byte order mark, a mixture of endings, and the empty
    // text.
    const std::vector<std::string> texts = {
        "one\r\ntwo\r\n",
        "lone\rcarriage\rreturns",
        std::string("nul\0inside\n", 11),
        "\xEF\xBB\xBF" "marked\r\ntext",
        "mixed\r\n\n\r\r\nends",
        "",
    };
    for (bool wrap : {false, true}) {
        view->DisplayTextarea(wrap);
        TextArea& shown = wrap ? *nh : *h;
        for (const std::string& text : texts) {
            SCOPED_TRACE(testing::Message() << "wrap " << wrap << " text " << testing::PrintToString(text));
            // Reading back must give the same bytes, labelled UTF-8.
            view->AllText(String::FromBytes(text));
            EXPECT_EQ(Bytes(view->AllText()), text);
            EXPECT_EQ(view->AllText().Encoding(), platform::Encodings::UTF8());

            seen.clear();
            // The Z is typed as a user would type it, so TextChanged must fire, and its handler
            // must already read the edited text.
            TypeAtEnd(shown, QStringLiteral("Z"));
            EXPECT_EQ(Bytes(view->AllText()), text + "Z");
            // The user's edit reaches the owner, which reads the edited text.
            ASSERT_FALSE(seen.empty());
            EXPECT_EQ(seen.back(), text + "Z");

            QWidget* editor = test::EditorOf(shown);
            // A second edit at the very start checks that everything between the two edits, line
            // ends included, is still untouched.
            QTest::keyClick(editor, Qt::Key_Home, Qt::ControlModifier);
            QTest::keyClicks(editor, QStringLiteral("A"));
            EXPECT_EQ(Bytes(view->AllText()), "A" + text + "Z");
        }
    }
}

TEST_F(TextViewTest, ALineBreakTypedInACrLfTextIsCrLf) {
    view->AllText(String::FromBytes("a\r\nb"));
    TypeAtEnd(*h, QString());
    // Return typed after the b of a CR LF text must add CR LF, not a lone LF.
    QTest::keyClick(test::EditorOf(*h), Qt::Key_Return);
    EXPECT_EQ(Bytes(view->AllText()), "a\r\nb\r\n");
}

TEST_F(TextViewTest, AllTextReadsUtf8WhateverTheEncodingSet) {
    // The view is given UTF-16LE bytes. AllText must convert them back, so the result compares
    // equal to the UTF-8 literal.
    const String utf16 = String::FromUtf8("Grüße ✓").ConvertEncoding(platform::Encodings::UTF16LE());
    view->AllText(utf16);
    EXPECT_EQ(Bytes(view->AllText()), "Grüße ✓");
}

TEST_F(TextViewTest, SetEncodingConvertsTheShownTextIntoBothAreas) {
    view->AllText(String::FromUtf8("café"));
    // SetEncoding writes the converted text into both areas, including the hidden nh; ASCII has no
    // é, which becomes "?".
    view->SetEncoding(platform::Encodings::UTF8());
    EXPECT_EQ(Bytes(view->AllText()), "café");
    EXPECT_EQ(Bytes(nh->Text()), "café");
    view->SetEncoding(platform::Encodings::ASCII());
    EXPECT_EQ(Bytes(h->Text()), "caf?");
    EXPECT_EQ(Bytes(nh->Text()), "caf?");
}

TEST_F(TextViewTest, WrapSwitchMovesTheTextAndReportsLast) {
    // An edited text moves byte for byte.
    view->AllText(String::FromBytes("a\r\nb\rc"));
    // A user's edit must travel with the switch, line ends and all, in both directions.
    TypeAtEnd(*h, QStringLiteral("!"));
    view->DisplayTextarea(true);
    EXPECT_EQ(Bytes(nh->Text()), "a\r\nb\rc!");
    view->DisplayTextarea(false);
    EXPECT_EQ(Bytes(h->Text()), "a\r\nb\rc!");

    view->AllText(String::FromUtf8("some text"));
    seen.clear();

    view->DisplayTextarea(true);
    EXPECT_TRUE(nh->Visible());
    EXPECT_FALSE(h->Visible());
    EXPECT_EQ(Bytes(nh->Text()), "some text");
    // The switch moves the text: the area given up is left empty.
    EXPECT_TRUE(h->Text().IsEmpty());
    // Changes made from code are not reported by the areas: only the switch's own event comes.
    EXPECT_EQ(seen, std::vector<std::string>{"some text"});

    // Set while wrapped: both areas hold it, the hidden one's change reports nothing.
    seen.clear();
    // While nh shows, setting the text also fills the hidden h, and that fill raises no event.
    view->AllText(String::FromUtf8("other"));
    EXPECT_EQ(Bytes(h->Text()), "other");
    EXPECT_EQ(Bytes(view->AllText()), "other");
    EXPECT_TRUE(seen.empty());

    view->DisplayTextarea(false);
    EXPECT_TRUE(h->Visible());
    EXPECT_FALSE(nh->Visible());
    EXPECT_EQ(Bytes(h->Text()), "other");
    EXPECT_TRUE(nh->Text().IsEmpty());
}

TEST_F(TextViewTest, BeforeOpeningTheViewWorksOnTheWrappingArea) {
    // Before the window opens, AllText reads nh and ClearAllText empties it, even though h is the
    // area that shows once the window is opened.
    Make(false);
    nh->Text(std::string_view("hidden text"));
    EXPECT_EQ(Bytes(view->AllText()), "hidden text");
    view->ClearAllText();
    EXPECT_TRUE(nh->Text().IsEmpty());
}

TEST_F(TextViewTest, ContextMenuOffersTheFiveEntries) {
    // An empty choice closes the menu once its entries are recorded.
    const auto popup = test::ChooseFromPopup([&] { test::RightClick(test::ViewportOf(*h)); }, QString());
    ASSERT_TRUE(popup.shown);
    // ChooseFromPopup records a separator as "-".
    EXPECT_EQ(popup.entries, QStringList({"Cut", "Copy", "Paste", "-", "Select All"}));
}

TEST_F(TextViewTest, ContextMenuClipboardCommands) {
    QClipboard* clipboard = QApplication::clipboard();
    view->AllText(String::FromBytes("line one\r\nline two"));
    QWidget* editor = test::ViewportOf(*h);
    // Each choice clears seen first and stops the test at once if no popup appeared.
    auto choose = [&](const char* entry) {
        seen.clear();
        ASSERT_TRUE(test::ChooseFromPopup([&] { test::RightClick(editor); }, QString::fromUtf8(entry)).shown);
    };

    // Nothing selected: Copy and Cut hand the empty text over and change nothing.
    clipboard->setText(QStringLiteral("before"));
    // With no selection, Copy and Cut put an empty text on the clipboard in place of "before", and
    // leave both the view's text and seen unchanged.
    choose("Copy");
    EXPECT_EQ(clipboard->text(), QString());
    clipboard->setText(QStringLiteral("before"));
    choose("Cut");
    EXPECT_EQ(clipboard->text(), QString());
    EXPECT_EQ(Bytes(view->AllText()), "line one\r\nline two");
    EXPECT_TRUE(seen.empty());

    choose("Select All");
    choose("Copy");
    EXPECT_EQ(clipboard->text(), QStringLiteral("line one\r\nline two"));

    // Cut and Paste are the user's edits: the owner hears of them and reads the new text.
    choose("Cut");
    // Cut after Select All empties the view and keeps the copied text on the clipboard; it raises
    // one TextChanged, which reads "".
    EXPECT_EQ(Bytes(view->AllText()), "");
    EXPECT_EQ(seen, std::vector<std::string>{""});
    EXPECT_EQ(clipboard->text(), QStringLiteral("line one\r\nline two"));

    clipboard->setText(QStringLiteral("pasted\r\n"));
    // Paste replaces the empty text with the clipboard's CR LF text exactly.
    choose("Paste");
    EXPECT_EQ(Bytes(view->AllText()), "pasted\r\n");
    EXPECT_EQ(seen, std::vector<std::string>{"pasted\r\n"});
}

// The Edit menu's shortcuts act on the shown area as the user's own edits.
TEST_F(TextViewTest, EditMenuShortcutsReachTheOwnerLikeTyping) {
    // The shortcuts belong to the menu bar, so the menu bar is installed and the window made
    // active before any key is sent.
    window->MenuBar(MenuBar1::Instance());
    QApplication::setActiveWindow(window->Widget());
    view->AllText(String::FromBytes("cut\r\nme"));
    QWidget* editor = test::EditorOf(*h);
    editor->setFocus();

    seen.clear();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    // Ctrl+A then Ctrl+X cuts the whole text as one user edit: one TextChanged, reading the empty
    // text.
    QTest::keyClick(editor, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Bytes(view->AllText()), "");
    EXPECT_EQ(seen, std::vector<std::string>{""});
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("cut\r\nme"));

    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Bytes(view->AllText()), "cut\r\nme");
    ASSERT_FALSE(seen.empty());
    // Only the last reading is checked, so any earlier events raised during the paste do not
    // affect the result.
    EXPECT_EQ(seen.back(), "cut\r\nme");
}

TEST_F(TextViewTest, CommandsByItemTextIgnoreLetterCase) {
    QApplication::clipboard()->setText(QStringLiteral("xy"));
    view->AllText(String::FromUtf8("ab"));
    // A null item and an item named "Delete" are both ignored, leaving the text as it was.
    view->HandleContextmenuClick(nullptr);
    platform::MenuItem unknown(std::string_view("Delete"));
    view->HandleContextmenuClick(&unknown);
    EXPECT_EQ(Bytes(view->AllText()), "ab");

    // The item's text is matched regardless of letter case: "paste" pastes, replacing the selected
    // "ab" with "xy".
    platform::MenuItem paste(std::string_view("paste"));
    view->SelectAllText();
    view->HandleContextmenuClick(&paste);
    EXPECT_EQ(Bytes(view->AllText()), "xy");
}

TEST_F(TextViewTest, HiddenAreaHandlersDoNothing) {
    platform::MenuItem base;
    // The wrapping area's handlers refuse everything: they add no entries to the base menu, the
    // action reports false and pastes nothing, and the drop reports no file.
    EXPECT_FALSE(view->TextArea1nh_ConstructContextualMenu(*nh, base, 0, 0));
    EXPECT_EQ(base.Count(), 0u);
    QApplication::clipboard()->setText(QStringLiteral("xy"));
    platform::MenuItem paste(std::string_view("Paste"));
    EXPECT_FALSE(view->TextArea1nh_ContextualMenuAction(*nh, paste));
    EXPECT_TRUE(view->AllText().IsEmpty());

    platform::DragItem files({"/tmp/a.txt"});
    view->TextArea1nh_DropObject(*nh, files, 1);
    EXPECT_TRUE(dropped.empty());
}

TEST_F(TextViewTest, DroppedFilesAreReportedNotInserted) {
    QWidget* target = test::ViewportOf(*h);
    // Only the first of several dropped files is reported, and nothing is inserted into the text.
    EXPECT_TRUE(test::DropOn(target, {"/tmp/first.bin", "/tmp/second.txt"}));
    EXPECT_EQ(dropped, std::vector<std::string>{::test::NativePath("/tmp/first.bin")});
    EXPECT_TRUE(view->AllText().IsEmpty());

    // A drop that carries only text reports nothing and inserts nothing; whether it was accepted
    // is not checked.
    test::DropOn(target, {}, QStringLiteral("just text"));
    EXPECT_EQ(dropped.size(), 1u);
    EXPECT_TRUE(view->AllText().IsEmpty());

    // The wrapping area once it shows.
    view->DisplayTextarea(true);
    // Once nh shows, its viewport takes drops in the same way.
    test::DropOn(test::ViewportOf(*nh), {"/tmp/third"});
    EXPECT_EQ(dropped, (std::vector<std::string>{::test::NativePath("/tmp/first.bin"), ::test::NativePath("/tmp/third")}));
}

} // namespace
} // namespace tarnex
