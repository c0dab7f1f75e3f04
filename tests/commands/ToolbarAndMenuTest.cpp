// The eighteen tool items and the menu bar, on a real window: order, values,
// clicks on items and drop-down entries, menu texts and shortcuts.
#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <string>
#include <vector>

#include "commands/MenuBar1.h"
#include "commands/Toolbar1.h"
#include "layout/Streams.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TextArea.h"
#include "views/GuiDriver.h"

namespace tarnex {
namespace {

using platform::ToolButton;
using Styles = platform::ToolButton::Styles;
using test::HostWindow;

// Holds the expected values for one tool item, so that HoldsTheEighteenItemsInOrder can compare
// every item against its row by position.
struct ItemRow {
    const char* name;
    const char* caption;
    bool enabled;
    std::int64_t style;
    const char* helpTag;
    bool icon;
};

// Rows follow the toolbar's order: row i matches toolbar->Item(i) and members[i]. Separators and
// spaces all read "Untitled", with no help tag and no icon, and they are the only rows without an
// icon. Save, Encode, Decode, Hash and Undo start disabled.
const ItemRow kItems[] = {
    {"tbQuit", "Quit", true, Styles::PushButton, "Close the application.", true},
    {"ToolItem1", "Untitled", true, Styles::Separator, "", false},
    {"ToolItem4", "Untitled", true, Styles::Space, "", false},
    {"tbOpenFile", "Open ...", true, Styles::PushButton, "Select file to load", true},
    {"tbSaveFile", "Save ...", false, Styles::PushButton, "Save current data to file.", true},
    {"ToolItem8", "Untitled", true, Styles::Separator, "", false},
    {"ToolItem5", "Untitled", true, Styles::Space, "", false},
    {"tbEncode", "Encode", false, Styles::DropDownMenu,
     "Encode current data using the selected encoder (default: base64).", true},
    {"tbDecode", "Decode", false, Styles::DropDownMenu,
     "Decode current text using the selected decoder to its original representation (default: base64).", true},
    {"tbHash", "Hash", false, Styles::DropDownMenu, "Generate hash value for loaded/entered data (default: MD5).",
     true},
    {"ToolItem7", "Untitled", true, Styles::Space, "", false},
    {"ToolItem3", "Untitled", true, Styles::Separator, "", false},
    {"tbUndo", "Undo", false, Styles::PushButton, "", true},
    {"tbClear", "Clear", true, Styles::PushButton, "Clear all text and internal buffers.", true},
    {"tbWrapText", "Wrap", true, Styles::ToggleButton, "Warp lines on window border.", true},
    {"ToolItem6", "Untitled", true, Styles::FlexibleSpace, "", false},
    {"ToolItem2", "Untitled", true, Styles::Separator, "", false},
    {"tbAbout", "About", true, Styles::PushButton, "About this application", true},
};

// Each test gets a fresh 632x400 window holding one Toolbar1. Every toolbar event is logged as a
// string in actions, so a test checks events by comparing one vector.
class ToolbarTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The builder lambda runs while the window is made; the toolbar takes its view from the
        // layout streams.
        window = HostWindow::Open(632, 400, [this](HostWindow& w) {
            auto& bar = w.CreateControl<Toolbar1>("Toolbar11", layout::streams::WindowMain::Toolbar11.view());
            // Logs the item's name, plus "+" when the item is a ToolButton that reads Pushed
            // during the event. Two clicks on the toggle button therefore log "tbWrapText+" and
            // then "tbWrapText".
            bar.Action.Attach([this](platform::Toolbar&, platform::ToolItem& item) {
                auto* button = dynamic_cast<ToolButton*>(&item);
                actions.push_back(item.Name() + (button && button->Pushed() ? "+" : ""));
            });
            // A drop-down choice logs "item:tag" from the chosen entry's tag, for example
            // "tbEncode:to_hex".
            bar.DropDownMenuAction.Attach(
                [this](platform::Toolbar&, platform::ToolItem& item, platform::MenuItem& chosen) {
                    actions.push_back(item.Name() + ":" + std::string(chosen.Tag().View()));
                });
        });
        // ControlAs looks the control up by the name given to CreateControl, so both places must
        // say "Toolbar11".
        toolbar = &window->ControlAs<Toolbar1>("Toolbar11");
    }
    void TearDown() override { window->Close(); }

    // Finds the Qt button by object name. It returns null when no QToolButton has that name, which
    // the order test accepts only for items without an icon.
    QToolButton* Button(const char* name) const {
        return toolbar->Widget()->findChild<QToolButton*>(QString::fromUtf8(name));
    }

    std::shared_ptr<HostWindow> window;
    Toolbar1* toolbar = nullptr;
    std::vector<std::string> actions;
};

TEST_F(ToolbarTest, HoldsTheEighteenItemsInOrder) {
    // ASSERT rather than EXPECT, so that the loop below never indexes past the toolbar's items.
    ASSERT_EQ(toolbar->Count(), std::size(kItems));
    // Pointers to members, in the same order as kItems. This checks that each named member is the
    // very object at its position, not a copy or another item.
    std::shared_ptr<ToolButton> Toolbar1::*const members[] = {
        &Toolbar1::tbQuit,    &Toolbar1::ToolItem1, &Toolbar1::ToolItem4,  &Toolbar1::tbOpenFile, &Toolbar1::tbSaveFile,
        &Toolbar1::ToolItem8, &Toolbar1::ToolItem5, &Toolbar1::tbEncode,   &Toolbar1::tbDecode,   &Toolbar1::tbHash,
        &Toolbar1::ToolItem7, &Toolbar1::ToolItem3, &Toolbar1::tbUndo,     &Toolbar1::tbClear,    &Toolbar1::tbWrapText,
        &Toolbar1::ToolItem6, &Toolbar1::ToolItem2, &Toolbar1::tbAbout};
    for (std::size_t i = 0; i < std::size(kItems); ++i) {
        const ItemRow& row = kItems[i];
        SCOPED_TRACE(row.name);
        // Every item, separators and spaces included, must be a ToolButton.
        auto* item = dynamic_cast<ToolButton*>(toolbar->Item(i).get());
        ASSERT_TRUE(item);
        // The member is the toolbar's item at that position.
        EXPECT_EQ((toolbar->*members[i]).get(), item);
        EXPECT_EQ(item->Name(), row.name);
        EXPECT_EQ(item->Caption(), std::string_view(row.caption));
        EXPECT_EQ(item->Enabled(), row.enabled);
        EXPECT_EQ(item->Style(), row.style);
        EXPECT_EQ(item->HelpTag(), std::string_view(row.helpTag));
        // Only whether an icon is present is checked, not which picture it is.
        EXPECT_EQ(static_cast<bool>(item->Icon()), row.icon);
        // Every item starts unpushed, untagged and without a menu, even the DropDownMenu-styled
        // ones; a menu is attached later, as DropDownEntriesCarryTheirTags does.
        EXPECT_FALSE(item->Pushed());
        EXPECT_TRUE(item->Tag().IsEmpty());
        EXPECT_FALSE(item->DropDownMenu());
        // When a Qt button exists, its enabled state and text must agree with the item's, and its
        // icon must not be null.
        if (QToolButton* button = Button(row.name)) {
            EXPECT_EQ(button->isEnabled(), row.enabled);
            EXPECT_EQ(button->text().toStdString(), row.caption);
            EXPECT_FALSE(button->icon().isNull());
        } else {
            EXPECT_FALSE(row.icon) << "an acting item shows as a button";
        }
    }
}

TEST_F(ToolbarTest, ClicksReachTheToolbarsEvents) {
    // The click on Save below lands on a disabled button and must log nothing. The two clicks on
    // Wrap toggle it on and then off.
    QTest::mouseClick(Button("tbOpenFile"), Qt::LeftButton);
    QTest::mouseClick(Button("tbSaveFile"), Qt::LeftButton); // disabled: nothing
    QTest::mouseClick(Button("tbWrapText"), Qt::LeftButton);
    QTest::mouseClick(Button("tbWrapText"), Qt::LeftButton);
    EXPECT_EQ(actions, (std::vector<std::string>{"tbOpenFile", "tbWrapText+", "tbWrapText"}));

    // Disabling through the member disables the thirteenth item on screen.
    toolbar->tbUndo->Enabled(true);
    EXPECT_TRUE(Button("tbUndo")->isEnabled());
    toolbar->tbUndo->Enabled(false);
    // Item(12) is the same object as the member, so it shows the change without further steps.
    EXPECT_FALSE(toolbar->Item(12)->Enabled());
    EXPECT_FALSE(Button("tbUndo")->isEnabled());
}

TEST_F(ToolbarTest, DropDownEntriesCarryTheirTags) {
    // Two entries, each with a display text and a tag. The tag, not the text, is what the
    // DropDownMenuAction handler logs.
    auto menu = std::make_shared<platform::MenuItem>();
    menu->Append(std::make_shared<platform::MenuItem>(std::string_view("to BASE64"), std::string_view("to_base64")));
    menu->Append(std::make_shared<platform::MenuItem>(std::string_view("to HEX"), std::string_view("to_hex")));
    toolbar->tbEncode->DropDownMenu(menu);
    // tbEncode starts disabled; without this line the clicks below would do nothing.
    toolbar->tbEncode->Enabled(true);

    QToolButton* encode = Button("tbEncode");
    ASSERT_TRUE(encode);
    // The click 4 pixels from the right edge is the one expected to open the popup, from which the
    // helper picks "to HEX". Its result tells whether a popup was shown and which entries it
    // listed.
    const auto popup = test::ChooseFromPopup(
        [&] { QTest::mouseClick(encode, Qt::LeftButton, {}, QPoint(encode->width() - 4, encode->height() / 2)); },
        QStringLiteral("to HEX"));
    ASSERT_TRUE(popup.shown);
    EXPECT_EQ(popup.entries, QStringList({"to BASE64", "to HEX"}));
    // The button's own part runs the item's default.
    QTest::mouseClick(encode, Qt::LeftButton, {}, QPoint(6, encode->height() / 2));
    // The menu choice is logged first as "tbEncode:to_hex"; the later plain click logs the bare
    // name.
    EXPECT_EQ(actions, (std::vector<std::string>{"tbEncode:to_hex", "tbEncode"}));
}

// ------------------------------------------------------------------ menus

struct MenuRow {
    // text keeps its "&" access-key marker. commandKey is the string exactly as the item stores
    // it, case included ("Ctrl+q"), while shortcut is the key sequence it must turn into.
    const char* name;
    const char* text;
    const char* commandKey;
    QKeySequence shortcut;
};

TEST(MenuBarTest, FileAndEditMenusWithTheirItems) {
    test::EnsureApplication();
    // Instance must hand out one shared bar, so the second call returns the same pointer.
    auto bar = MenuBar1::Instance();
    EXPECT_EQ(bar, MenuBar1::Instance());
    ASSERT_EQ(bar->Count(), 2u);

    // Separators are "-" items with no key. "&Delete" also has no key, so its shortcut is an empty
    // sequence.
    const std::vector<std::pair<MenuRow, std::vector<MenuRow>>> menus = {
        {{"FileMenu", "&File", "", {}},
         {{"mnuFileOpen", "Open ...", "Ctrl+O", QKeySequence("Ctrl+O")},
          {"mnuSaveAs", "Save As ...", "Ctrl+Shift+s", QKeySequence("Ctrl+Shift+S")},
          {"FileQuit", "&Quit", "Ctrl+q", QKeySequence("Ctrl+Q")}}},
        {{"EditMenu", "&Edit", "", {}},
         {{"EditUndo", "&Undo", "Ctrl+Z", QKeySequence("Ctrl+Z")},
          {"EditSeparator1", "-", "", {}},
          {"EditCut", "Cu&t", "Ctrl+X", QKeySequence("Ctrl+X")},
          {"EditCopy", "&Copy", "Ctrl+C", QKeySequence("Ctrl+C")},
          {"EditPaste", "&Paste", "Ctrl+V", QKeySequence("Ctrl+V")},
          {"EditClear", "&Delete", "", {}},
          {"EditSeparator2", "-", "", {}},
          {"EditSelectAll", "Select &All", "Ctrl+A", QKeySequence("Ctrl+A")}}},
    };
    for (std::size_t m = 0; m < menus.size(); ++m) {
        const auto& [menuRow, items] = menus[m];
        auto menu = bar->Item(m);
        EXPECT_EQ(menu->Name(), menuRow.name);
        EXPECT_EQ(menu->Text(), std::string_view(menuRow.text));
        // Top-level menus carry no command key of their own.
        EXPECT_TRUE(menu->CommandKey().IsEmpty());
        ASSERT_EQ(menu->Count(), items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            SCOPED_TRACE(items[i].name);
            auto item = menu->Item(i);
            EXPECT_EQ(item->Name(), items[i].name);
            EXPECT_EQ(item->Text(), std::string_view(items[i].text));
            EXPECT_EQ(item->CommandKey(), std::string_view(items[i].commandKey));
            EXPECT_TRUE(item->AutoEnable());
            EXPECT_TRUE(item->Visible());
            EXPECT_TRUE(item->Tag().IsEmpty());
            // Exactly one item, FileQuit, is a QuitMenuItem; every other item must not be one.
            EXPECT_EQ(dynamic_cast<platform::QuitMenuItem*>(item.get()) != nullptr,
                      std::string(items[i].name) == "FileQuit");
            // Separators are skipped because they are not checked for an action.
            if (!item->IsSeparator()) {
                // The lower-case "Ctrl+Shift+s" and "Ctrl+q" must still come out as the same
                // sequences as Ctrl+Shift+S and Ctrl+Q.
                EXPECT_EQ(item->Action()->shortcut(), items[i].shortcut);
            }
        }
    }
}

TEST(MenuBarTest, ShortcutsTypedInTheWindowRunItsHandlers) {
    // A null builder gives a window without controls; only the menu bar matters here.
    auto window = HostWindow::Open(632, 400, nullptr);
    window->MenuBar(MenuBar1::Instance());
    std::vector<std::string> chosen;
    for (const char* name : {"mnuFileOpen", "mnuSaveAs", "FileQuit", "EditClear"})
        window->_AddMenuHandler(name, [&chosen, name] {
            chosen.emplace_back(name);
            return true;
        });
    QWidget* widget = window->Widget();
    // Key events are sent to the widget only after it is confirmed as the active window.
    widget->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget));

    QTest::keyClick(widget, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(widget, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(widget, Qt::Key_Q, Qt::ControlModifier);
    // EditClear has no shortcut, so three keys produce exactly three handler calls, in the order
    // typed.
    EXPECT_EQ(chosen, (std::vector<std::string>{"mnuFileOpen", "mnuSaveAs", "FileQuit"}));

    // The menu bar on screen shows the menus with their access keys.
    auto* qbar = widget->findChild<QMenuBar*>();
    ASSERT_TRUE(qbar);
    // Titles keep their "&", which shows that the access keys reached the on-screen bar.
    QStringList titles;
    for (QAction* action : qbar->actions())
        titles << action->text();
    EXPECT_EQ(titles, QStringList({"&File", "&Edit"}));
    window->Close();
}

// The Edit menu's Undo, Cut, Copy, Paste and Select All act on the focused
// text when no window handles them; its other items do not.
TEST(MenuBarTest, EditCommandsActOnTheFocusedText) {
    platform::TextArea* area = nullptr;
    auto window = HostWindow::Open(632, 400, [&area](HostWindow& w) {
        // area is set inside the builder, so it is valid only after Open returns.
        area = &w.CreateControl<platform::TextArea>("TextArea1", "");
    });
    window->MenuBar(MenuBar1::Instance());
    // Styled text is turned off before any text is set.
    area->AllowStyledText(false);
    area->Text("abc def");
    QWidget* widget = window->Widget();
    widget->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget));
    // The edit commands act on the focused editor, so that editor must have focus first.
    test::EditorOf(*area)->setFocus();

    auto* qbar = widget->findChild<QMenuBar*>();
    ASSERT_TRUE(qbar);
    // Searches every top-level menu's entries by their exact text, "&" included, and triggers the
    // first match. If no entry has that text, the test fails.
    const auto choose = [&](const QString& text) {
        for (QAction* menu : qbar->actions())
            if (menu->menu())
                for (QAction* action : menu->menu()->actions())
                    if (action->text() == text) {
                        action->trigger();
                        return;
                    }
        ADD_FAILURE() << "no menu entry " << text.toStdString();
    };
    // Trace: select all and cut leave "". Two pastes give "abc defabc def". One undo takes back
    // only the second paste, which leaves "abc def".
    choose("Select &All");
    choose("Cu&t");
    EXPECT_EQ(area->Text().View(), "");
    choose("&Paste");
    choose("&Paste");
    EXPECT_EQ(area->Text().View(), "abc defabc def");
    choose("&Undo");
    EXPECT_EQ(area->Text().View(), "abc def");
    choose("Select &All");
    choose("&Delete"); // not one of the platform's commands: nothing happens
    EXPECT_EQ(area->Text().View(), "abc def");
    window->Close();
}

} // namespace
} // namespace tarnex
