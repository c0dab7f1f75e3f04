// The controls driven as a user drives them: toolbar items and their menus,
// the menu bar and its shortcuts, text areas, context menus and file drops.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMimeData>
#include <QPalette>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include "layout/StreamEncoder.h"
#include "platform/ui/Ui.h"

using namespace platform;

namespace {

class Bench : public Window {
public:
    Bench() { Title("Bench"); }
    template <class T>
    T& Make(const char* name, std::string_view stream = {}) {
        T& made = CreateControl<T>(name, stream);
        if constexpr (std::is_base_of_v<RectControl, T>)
            made.SetBounds(10, 10, 200, 100);
        return made;
    }
};

class Controls : public ::testing::Test {
protected:
    void SetUp() override {
        Runtime::Ensure();
        window = std::make_shared<Bench>();
    }
    void TearDown() override {
        window->Close();
        DoEvents();
    }
    // Chooses the entry with this text from the next popup menu that opens.
    static void ChooseFromNextPopup(const QString& text) {
        QTimer::singleShot(0, [text] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction* action : menu->actions())
                if (action->text() == text) {
                    menu->setActiveAction(action);
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
            menu->close();
        });
    }
    std::shared_ptr<Bench> window;
};

std::shared_ptr<ToolButton> Button(const char* name, std::int64_t style, const char* caption, const char* help = "") {
    auto item = std::make_shared<ToolButton>();
    item->Name(name);
    item->Caption(caption);
    item->Style(style);
    item->HelpTag(help);
    return item;
}

QToolButton* ToolButtonOf(Toolbar& bar, ToolItem& item) {
    return qobject_cast<QToolButton*>(static_cast<QToolBar*>(bar.Widget())->widgetForAction(item.QtAction()));
}

} // namespace

TEST_F(Controls, ToolbarRaisesActionAndDropDownChoicesWithTheirTags) {
    Toolbar& bar = window->Make<Toolbar>("Toolbar11");
    auto quit = Button("tbQuit", ToolButton::Styles::PushButton, "Quit", "Close the application.");
    auto wrap = Button("tbWrapText", ToolButton::Styles::ToggleButton, "Wrap", "Warp lines on window border.");
    auto hash = Button("tbHash", ToolButton::Styles::DropDownMenu, "Hash");
    auto undo = Button("tbUndo", ToolButton::Styles::PushButton, "Undo");
    for (auto& item : {quit, Button("ToolItem1", ToolButton::Styles::Separator, "Untitled"), wrap, hash, undo,
                       Button("ToolItem6", ToolButton::Styles::FlexibleSpace, "Untitled")})
        bar.Append(item);
    ASSERT_EQ(bar.Count(), 6u);
    EXPECT_EQ(bar.Item(2), wrap);

    auto menu = std::make_shared<MenuItem>();
    menu->Append(std::make_shared<MenuItem>("CRC32", "to_crc32"));
    menu->Append(std::make_shared<MenuItem>("SHA-3 256", "to_SHA3_256"));
    hash->DropDownMenu(menu);

    std::vector<std::string> log;
    bar.Action.Attach([&](Toolbar&, ToolItem& item) {
        auto* button = dynamic_cast<ToolButton*>(&item);
        log.push_back(item.Name() + (button && button->Pushed() ? " pushed" : ""));
    });
    bar.DropDownMenuAction.Attach([&](Toolbar&, ToolItem& item, MenuItem& chosen) {
        log.push_back(item.Name() + " " + chosen.Tag().ToUtf8());
    });
    window->Show();

    QTest::mouseClick(ToolButtonOf(bar, *quit), Qt::LeftButton);
    QTest::mouseClick(ToolButtonOf(bar, *wrap), Qt::LeftButton); // flips Pushed first
    QTest::mouseClick(ToolButtonOf(bar, *wrap), Qt::LeftButton);
    QTest::mouseClick(ToolButtonOf(bar, *hash), Qt::LeftButton); // the button part
    QToolButton* hashButton = ToolButtonOf(bar, *hash);
    ASSERT_NE(hashButton->menu(), nullptr);
    ChooseFromNextPopup("SHA-3 256");
    hashButton->showMenu();
    EXPECT_EQ(log, (std::vector<std::string>{"tbQuit", "tbWrapText pushed", "tbWrapText", "tbHash",
                                             "tbHash to_SHA3_256"}));

    // Disabling through the item reaches the toolbar; a disabled item raises nothing.
    undo->Enabled(false);
    EXPECT_FALSE(ToolButtonOf(bar, *undo)->isEnabled());
    QTest::mouseClick(ToolButtonOf(bar, *undo), Qt::LeftButton);
    EXPECT_EQ(log.size(), 5u);

    // Captions name the items for assistive technology; an empty help text gives no tooltip.
    EXPECT_EQ(ToolButtonOf(bar, *quit)->text(), QStringLiteral("Quit"));
    EXPECT_EQ(ToolButtonOf(bar, *quit)->toolTip(), QStringLiteral("Close the application."));
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), ToolButtonOf(bar, *undo)->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(ToolButtonOf(bar, *undo), &help);
    EXPECT_FALSE(help.isAccepted() && QApplication::activePopupWidget());
}

TEST_F(Controls, MenuBarShortcutsReachTheWindowsHandlerByName) {
    auto bar = std::make_shared<MenuBar>();
    auto file = std::make_shared<MenuItem>("&File");
    file->Name("FileMenu");
    bar->AddMenu(file);
    auto save = std::make_shared<MenuItem>("Save As ...");
    save->Name("mnuSaveAs");
    save->CommandKey("Ctrl+Shift+s");
    auto quit = std::make_shared<QuitMenuItem>("&Quit");
    quit->Name("FileQuit");
    quit->CommandKey("Ctrl+q");
    bar->Child("FileMenu")->AddMenu(save);
    bar->Child("FileMenu")->AddMenu(quit);
    EXPECT_EQ(bar->_Lookup("FileQuit"), quit);
    EXPECT_EQ(save->Action()->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    EXPECT_EQ(quit->Action()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));

    window->MenuBar(bar);
    int saves = 0;
    window->_AddMenuHandler("mnuSaveAs", [&] {
        ++saves;
        return true;
    });
    window->Show();
    QApplication::setActiveWindow(window->Widget());
    QTest::keyClick(window->Widget(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(saves, 1);
    save->Action()->trigger(); // chosen from the menu
    EXPECT_EQ(saves, 2);
}

TEST_F(Controls, TextAreaKeepsTheBytesAndReportsOnlyTheUsersEdits) {
    TextArea& area = window->Make<TextArea>("TextArea1h");
    int changes = 0;
    area.TextChange.Attach([&](TextArea&) { ++changes; });
    const std::string exact("one\r\ntwo\rthree\0\xEF\xBB\xBF", 17);
    area.Text(String::FromBytes(exact));
    EXPECT_EQ(area.Text().View(), exact);
    EXPECT_EQ(changes, 0);

    // A String in another encoding is shown as its characters, read back as UTF-8.
    area.Text(String::FromUtf8("h\xC3\xA9").ConvertEncoding(Encodings::UTF16LE()));
    EXPECT_EQ(area.Text().View(), "h\xC3\xA9");

    window->Show();
    area.Widget()->setFocus();
    area.SelectAll();
    QTest::keyClicks(area.Widget()->focusProxy(), "ab");
    EXPECT_GE(changes, 1);
    EXPECT_EQ(area.Text().View(), "ab");

    const int before = changes;
    area.SelectAll();
    area.SelectedText(String::FromUtf8("code"));
    EXPECT_EQ(area.Text().View(), "code");
    EXPECT_EQ(changes, before);
    EXPECT_EQ(area.RevokeDragDrop(), 0);
}

TEST_F(Controls, StyledAreaShowsInsertedTextCentredAndReadOnly) {
    namespace L = tarnex::layout;
    constexpr auto stream = L::Stream(L::Bool("ReadOnly", true), L::Bool("HasHorizontalScrollbar", false),
                                      L::Bool("AllowStyledText", true), L::Str("FontName", "Consolas"),
                                      L::Single("FontSize", 14), L::EnumInt("TextAlignment", 2));
    TextArea& area = window->Make<TextArea>("tbHashValue", stream.view());
    int changes = 0;
    area.TextChange.Attach([&](TextArea&) { ++changes; });
    area.Text("");
    area.LineHeight(area.FontSize() * 1.3);
    area.SelAlignment(2);
    area.SelectedText(String::FromUtf8("0cc175b9c0f1b6a831c399e269772661"));
    EXPECT_EQ(area.Text().View(), "0cc175b9c0f1b6a831c399e269772661");
    EXPECT_EQ(changes, 0);
    auto* edit = qobject_cast<QTextEdit*>(area.Widget()->focusProxy());
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->document()->firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(edit->lineWrapMode(), QTextEdit::WidgetWidth);
}

TEST_F(Controls, ContextMenuOffersTheHandlersItemsAndReportsTheChoice) {
    Label& label = window->Make<Label>("lbEncoding");
    label.Text("UTF8");
    label.ConstructContextualMenu.Attach([](Label&, MenuItem& base, std::int64_t, std::int64_t) {
        for (const char* name : {"UTF8", "UTF16", "ASCII", "Ansi"})
            base.Append(std::make_shared<MenuItem>(name));
        return false;
    });
    std::string chosen;
    label.ContextualMenuAction.Attach([&](Label& sender, MenuItem& item) {
        sender.Text(item.Text());
        chosen = item.Text().ToUtf8();
        return true;
    });
    window->Show();
    ChooseFromNextPopup("Ansi");
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), label.Widget()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(label.Widget(), &event);
    EXPECT_EQ(chosen, "Ansi");
    EXPECT_EQ(label.Text().View(), "Ansi");
}

TEST_F(Controls, DroppedFilesReachDropObjectAtTheFirstFile) {
    TextArea& area = window->Make<TextArea>("TextArea1h");
    FileType all;
    all.Name = String::FromUtf8("All Files (*.*)");
    all.Extensions = String::FromUtf8("*");
    area.AcceptFileDrop(all.ToString());
    std::vector<std::string> dropped;
    area.DropObject.Attach([&](TextArea&, DragItem& item, std::int64_t) {
        if (item.FolderItemAvailable())
            dropped.push_back(item.FolderItem().NativePath().toStdString());
    });
    window->Show();

    auto drop = [&](QMimeData* data) {
        QWidget* target = area.Widget()->findChild<QAbstractScrollArea*>()->viewport();
        const QPoint at(10, 10);
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent dropEvent(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropEvent);
    };
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/first.bin"), QUrl::fromLocalFile("/tmp/second.bin")});
    drop(&files);
    QMimeData text;
    text.setText("just text");
    drop(&text);
    EXPECT_EQ(dropped, std::vector<std::string>{"/tmp/first.bin"});
    EXPECT_EQ(area.Text().View().find("first.bin"), std::string::npos);
}

TEST_F(Controls, SelfDrawnControlsAreNamedForAssistiveTechnology) {
    Canvas& grip = window->Make<Canvas>("cnGripImage");
    Separator& line = window->Make<Separator>("Separator1");
    PushButton& ok = window->Make<PushButton>("btnOk");
    ok.Caption("OK");
    window->Title("Hash Value");
    window->Show();
    auto* gripInfo = QAccessible::queryAccessibleInterface(grip.Widget());
    ASSERT_NE(gripInfo, nullptr);
    EXPECT_EQ(gripInfo->role(), QAccessible::Graphic);
    EXPECT_EQ(gripInfo->text(QAccessible::Name), QStringLiteral("cnGripImage"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(line.Widget())->role(), QAccessible::Separator);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(ok.Widget())->text(QAccessible::Name), QStringLiteral("OK"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(window->Widget())->text(QAccessible::Name),
              QStringLiteral("Hash Value"));
}

TEST_F(Controls, TabKeyFollowsTabIndex) {
    PushButton& third = window->Make<PushButton>("btnThird");
    PushButton& first = window->Make<PushButton>("btnFirst");
    PushButton& second = window->Make<PushButton>("btnSecond");
    PushButton& skipped = window->Make<PushButton>("btnSkipped");
    third.TabIndex(2);
    first.TabIndex(0);
    second.TabIndex(1);
    skipped.TabIndex(3);
    skipped.TabStop(false);
    window->Show();
    EXPECT_EQ(first.Widget()->nextInFocusChain(), second.Widget());
    EXPECT_EQ(second.Widget()->nextInFocusChain(), third.Widget());
    EXPECT_EQ(skipped.Widget()->focusPolicy(), Qt::ClickFocus);
}

TEST_F(Controls, DarkSchemeIsReportedAndKeepsDesignedGreyReadable) {
    const QPalette light = QApplication::palette();
    EXPECT_FALSE(IsDarkMode());
    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(0x2D, 0x2D, 0x30));
    dark.setColor(QPalette::WindowText, QColor(0xE6, 0xE6, 0xE6));
    QApplication::setPalette(dark);
    EXPECT_TRUE(IsDarkMode());
    EXPECT_EQ(FillColor(), Color::RGB(0x2D, 0x2D, 0x30));

    Label& status = window->Make<Label>("lbStatusText");
    status.TextColor(Color::RGB(0x60, 0x60, 0x60));
    const QColor drawn = status.Widget()->palette().color(QPalette::WindowText);
    EXPECT_GT(drawn.lightness(), 0x2D + 96); // clearly lighter than the ground
    QApplication::setPalette(light);
}

TEST_F(Controls, DialogTakesReturnForItsDefaultButtonAndEscToClose) {
    window->Type(8);
    PushButton& ok = window->Make<PushButton>("btnOk");
    ok.Default(true);
    int pressed = 0;
    ok.Action.Attach([&](PushButton&) { ++pressed; });
    window->Show();
    QApplication::setActiveWindow(window->Widget());
    QTest::keyClick(window->Widget(), Qt::Key_Return);
    EXPECT_EQ(pressed, 1);
    EXPECT_FALSE(window->IsClosed());
    QTest::keyClick(window->Widget(), Qt::Key_Escape);
    EXPECT_TRUE(window->IsClosed());
}
