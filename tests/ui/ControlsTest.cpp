// The controls driven as a user drives them: toolbar items and their menus,
// the menu bar and its shortcuts, text areas, context menus and file drops.
#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <thread>

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QDropEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPalette>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>

#include "OsFacts.h"
#include "layout/StreamEncoder.h"
#include "platform/ui/Ui.h"

using namespace platform;

namespace {

// A window on which the tests create controls by name. The optional stream carries the control's
// designed properties.
class Bench : public Window {
public:
    Bench() { Title("Bench"); }
    template <class T>
    T& Make(const char* name, std::string_view stream = {}) {
        T& made = CreateControl<T>(name, stream);
        // Only types derived from RectControl compile the SetBounds call, which gives each such
        // control a visible 200 × 100 area at 10, 10.
        if constexpr (std::is_base_of_v<RectControl, T>)
            made.SetBounds(10, 10, 200, 100);
        return made;
    }
};

class Controls : public ::testing::Test {
protected:
    void SetUp() override {
        // The runtime is set up before the first window of each test is made.
        Runtime::Ensure();
        window = std::make_shared<Bench>();
    }
    void TearDown() override {
        // Closing the window and running the pending events keeps one test's window from reaching
        // into the next test.
        window->Close();
        DoEvents();
    }
    // Chooses the entry with this text from the next popup menu that opens.
    static void ChooseFromNextPopup(const QString& text) {
        // A zero-delay timer fires once an event loop runs again, which is inside the menu's own
        // loop while the menu is open. So this must be scheduled before the menu is shown.
        QTimer::singleShot(0, [text] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // The assertion only leaves the timer callback, but it still records the failure.
            ASSERT_NE(menu, nullptr);
            for (QAction* action : menu->actions())
                if (action->text() == text) {
                    menu->setActiveAction(action);
                    // The entry is selected, then Return is pressed, so the choice is made the way
                    // a user makes it, through the menu.
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
            // If no entry matches, the menu is closed, so the call that opened it returns instead
            // of waiting.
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
    // The QToolBar makes one QToolButton per action, and widgetForAction finds the button made for
    // this item.
    return qobject_cast<QToolButton*>(static_cast<QToolBar*>(bar.Widget())->widgetForAction(item.QtAction()));
}

// Hands the popup menu to `act` once it is open (with an entry selected when
// `selected`), or whatever is open (maybe nothing) when the deadline has passed.
void WhenPopupOpens(const std::function<void(QMenu*)>& act, bool selected = true,
                    QDeadlineTimer deadline = QDeadlineTimer(5000)) {
    // Every 10 ms the check runs again until a popup is open (with an entry selected, when
    // selected is true) or the deadline has passed. Then act is called, possibly with nullptr.
    QTimer::singleShot(10, [act, selected, deadline] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if ((menu && (menu->activeAction() || !selected)) || deadline.hasExpired())
            act(menu);
        else
            WhenPopupOpens(act, selected, deadline);
    });
}

// Notes the entry selected when the menu opened, then takes it with Return
// (or closes the menu with Esc).
void TakeSelectedEntry(QString* selected, bool choose = true) {
    WhenPopupOpens([selected, choose](QMenu* menu) {
        // When no menu opened before the deadline, *selected is left as it was, so the caller's
        // check fails on it.
        if (!menu)
            return;
        *selected = menu->activeAction() ? menu->activeAction()->text() : QString();
        QTest::keyClick(menu, choose ? Qt::Key_Return : Qt::Key_Escape);
    });
}

// A key as the user types it: to the widget with the focus.
void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Under load the focus can come back from a closed menu a pass of the event loop later.
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; })) << "nothing has the focus";
    // The key goes to whichever widget has the focus, so each step of a walk starts where the
    // previous one landed.
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

} // namespace

TEST_F(Controls, ToolbarRaisesActionAndDropDownChoicesWithTheirTags) {
    Toolbar& bar = window->Make<Toolbar>("Toolbar11");
    auto quit = Button("tbQuit", ToolButton::Styles::PushButton, "Quit", "Close the application.");
    auto wrap = Button("tbWrapText", ToolButton::Styles::ToggleButton, "Wrap", "Warp lines on window border.");
    auto hash = Button("tbHash", ToolButton::Styles::DropDownMenu, "Hash");
    auto undo = Button("tbUndo", ToolButton::Styles::PushButton, "Undo");
    // The separator and the flexible space are items too, so the bar holds six items, and wrap is
    // at index 2.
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
    // The Pushed state is read while the event is raised, so a toggle logs the state its click has
    // just set.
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
    // The second click releases the toggle, so it logs the bare name.
    QTest::mouseClick(ToolButtonOf(bar, *wrap), Qt::LeftButton);
    QTest::mouseClick(ToolButtonOf(bar, *hash), Qt::LeftButton); // the button part
    QToolButton* hashButton = ToolButtonOf(bar, *hash);
    ASSERT_NE(hashButton->menu(), nullptr);
    // Scheduled before showMenu, because showMenu does not return until the menu has closed.
    ChooseFromNextPopup("SHA-3 256");
    hashButton->showMenu();
    EXPECT_EQ(log, (std::vector<std::string>{"tbQuit", "tbWrapText pushed", "tbWrapText", "tbHash",
                                             "tbHash to_SHA3_256"}));
    // Opened again, closed unchosen, then opened and chosen: the choice is raised once.
    WhenPopupOpens([](QMenu* menu) {
        ASSERT_NE(menu, nullptr);
        QTest::keyClick(menu, Qt::Key_Escape);
    }, false);
    hashButton->showMenu();
    ChooseFromNextPopup("CRC32");
    hashButton->showMenu();
    // Only the choice made after the unchosen opening has been added since the first five entries.
    EXPECT_EQ(std::vector<std::string>(log.begin() + 5, log.end()), std::vector<std::string>{"tbHash to_crc32"});

    // Disabling through the item reaches the toolbar; a disabled item raises nothing.
    undo->Enabled(false);
    EXPECT_FALSE(ToolButtonOf(bar, *undo)->isEnabled());
    QTest::mouseClick(ToolButtonOf(bar, *undo), Qt::LeftButton);
    // The click on the disabled button added nothing; the log still holds its six entries.
    EXPECT_EQ(log.size(), 6u);

    // Captions name the items for assistive technology; an empty help text gives no tooltip.
    EXPECT_EQ(ToolButtonOf(bar, *quit)->text(), QStringLiteral("Quit"));
    EXPECT_EQ(ToolButtonOf(bar, *quit)->toolTip(), QStringLiteral("Close the application."));
    // A tooltip request is sent to the button whose help text is empty.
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
    // The key text is parsed into a shortcut, and a lower-case letter gives the same key:
    // "Ctrl+Shift+s" is Ctrl+Shift+S.
    save->CommandKey("Ctrl+Shift+s");
    auto quit = std::make_shared<QuitMenuItem>("&Quit");
    quit->Name("FileQuit");
    quit->CommandKey("Ctrl+q");
    // The submenu is found by the Name it was given, not by its caption "&File".
    bar->Child("FileMenu")->AddMenu(save);
    bar->Child("FileMenu")->AddMenu(quit);
    // The lookup reaches items nested inside submenus.
    EXPECT_EQ(bar->_Lookup("FileQuit"), quit);
    EXPECT_EQ(save->Action()->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    EXPECT_EQ(quit->Action()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));

    window->MenuBar(bar);
    int saves = 0;
    // The handler is registered under the item's name, not its caption, and counts both ways of
    // choosing the item.
    window->_AddMenuHandler("mnuSaveAs", [&] {
        ++saves;
        return true;
    });
    window->Show();
    // The shortcut is sent only after the window is made active, so the key goes to the active
    // window that the shortcut belongs to.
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
    // The length 17 is given explicitly because the bytes hold a NUL.
    const std::string exact("one\r\ntwo\rthree\0\xEF\xBB\xBF", 17);
    area.Text(String::FromBytes(exact));
    EXPECT_EQ(area.Text().View(), exact);
    // Setting the text from code raises no TextChange.
    EXPECT_EQ(changes, 0);

    // A String in another encoding is shown as its characters, read back as UTF-8.
    area.Text(String::FromUtf8("h\xC3\xA9").ConvertEncoding(Encodings::UTF16LE()));
    EXPECT_EQ(area.Text().View(), "h\xC3\xA9");

    window->Show();
    area.Widget()->setFocus();
    // With everything selected, the typed keys replace the whole text.
    area.SelectAll();
    // Keys go to the focus proxy, the inner editor that takes the input.
    QTest::keyClicks(area.Widget()->focusProxy(), "ab");
    // The check is at least one change, since each typed key may raise its own.
    EXPECT_GE(changes, 1);
    EXPECT_EQ(area.Text().View(), "ab");

    const int before = changes;
    area.SelectAll();
    // Replacing the selection from code leaves the change count alone.
    area.SelectedText(String::FromUtf8("code"));
    EXPECT_EQ(area.Text().View(), "code");
    EXPECT_EQ(changes, before);
    EXPECT_EQ(area.RevokeDragDrop(), 0);
}

TEST_F(Controls, StyledAreaShowsInsertedTextCentredAndReadOnly) {
    namespace L = tarnex::layout;
    // The stream is built at compile time from the designed properties: read-only, no horizontal
    // scrollbar, styled text, a font and size 14, and text alignment 2.
    constexpr auto stream = L::Stream(L::Bool("ReadOnly", true), L::Bool("HasHorizontalScrollbar", false),
                                      L::Bool("AllowStyledText", true), L::Str("FontName", "Consolas"),
                                      L::Single("FontSize", 14), L::EnumInt("TextAlignment", 2));
    TextArea& area = window->Make<TextArea>("tbHashValue", stream.view());
    int changes = 0;
    area.TextChange.Attach([&](TextArea&) { ++changes; });
    area.Text("");
    area.LineHeight(area.FontSize() * 1.3);
    // The same value 2 as the designed TextAlignment is given to the selection, which the check
    // below reads as centred.
    area.SelAlignment(2);
    // Inserting from code works although the area is read-only, and it raises no change.
    area.SelectedText(String::FromUtf8("0cc175b9c0f1b6a831c399e269772661"));
    EXPECT_EQ(area.Text().View(), "0cc175b9c0f1b6a831c399e269772661");
    EXPECT_EQ(changes, 0);
    auto* edit = qobject_cast<QTextEdit*>(area.Widget()->focusProxy());
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->document()->firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // Without a horizontal scrollbar, long lines wrap at the widget's width.
    EXPECT_EQ(edit->lineWrapMode(), QTextEdit::WidgetWidth);
}

TEST_F(Controls, ContextMenuOffersTheHandlersItemsAndReportsTheChoice) {
    Label& label = window->Make<Label>("lbEncoding");
    label.Text("UTF8");
    // The menu's entries are added by the handler each time the menu is asked for.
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
    // Scheduled before the event is sent, since the menu does not return until it closes.
    ChooseFromNextPopup("Ansi");
    // The context menu request is sent straight to the label, at a point inside it.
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
    // The FileType's "*" extension lets every file through.
    area.AcceptFileDrop(all.ToString());
    std::vector<std::string> dropped;
    // The handler records a path only when the drop carries a file, so the text-only drop leaves
    // no entry.
    area.DropObject.Attach([&](TextArea&, DragItem& item, std::int64_t) {
        if (item.FolderItemAvailable())
            dropped.push_back(item.FolderItem().NativePath().toStdString());
    });
    window->Show();

    auto drop = [&](QMimeData* data) {
        // Drag events go to the scroll area's viewport, the widget under the pointer in a real
        // drag.
        QWidget* target = area.Widget()->findChild<QAbstractScrollArea*>()->viewport();
        const QPoint at(10, 10);
        // The enter event is sent before the drop, in the order a real drag delivers them.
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
    // Only the first of the two files arrives, and in the platform's path form.
    EXPECT_EQ(dropped, std::vector<std::string>{::test::NativePath("/tmp/first.bin")});
    // The dropped file's path does not end up inserted into the text.
    EXPECT_EQ(area.Text().View().find("first.bin"), std::string::npos);
}

// Work aside: meanwhile the event loop goes on (here a timer), while a press on
// a tool item and a close request wait for the caller to finish and a drop is refused.
TEST_F(Controls, WorkAsideKeepsTheLoopGoingAndHoldsCommandsUntilItsCallerIsDone) {
    Toolbar& bar = window->Make<Toolbar>("Toolbar11");
    auto go = Button("tbGo", ToolButton::Styles::PushButton, "Go");
    bar.Append(go);
    std::vector<std::string> log;
    bar.Action.Attach([&](Toolbar&, ToolItem& item) { log.push_back(item.Name()); });
    ContainerControl& pane = window->Make<ContainerControl>("Pane");
    window->Show();

    // This flag is atomic because the timer callback sets it while the work spins on it in another
    // thread. The plain flags are only read after RunAside returns.
    std::atomic<bool> answered{false};
    bool aside = false, waitCursor = false, dropTaken = true;
    // This fires from the event loop that keeps running while RunAside waits.
    QTimer::singleShot(0, [&] {
        aside = WorkingAside();
        waitCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        ToolButtonOf(bar, *go)->click();  // as assistive technology presses it
        // The close request is made while the work runs, so it is held rather than carried out.
        window->Widget()->close();
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile("/tmp/dropped.txt")});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pane.Widget(), &enter);
        // A drag entering during the work must be refused.
        dropTaken = enter.isAccepted();
        answered = true;
    });
    const QDeadlineTimer deadline(10000);
    // The work spins until the timer callback has run or 10 s pass, so a stalled loop shows as
    // answered being false instead of a hang.
    RunAside([&] {
        while (!answered && !deadline.hasExpired())
            std::this_thread::yield();
    });
    EXPECT_TRUE(answered);
    EXPECT_TRUE(aside);
    EXPECT_TRUE(waitCursor);
    EXPECT_FALSE(dropTaken);
    // Once RunAside has returned, the aside state and the wait cursor are gone.
    EXPECT_FALSE(WorkingAside());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The press was held, so nothing has been logged yet, and the window is still open.
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(window->IsClosed());
    // Running the pending events delivers the held press and close.
    DoEvents();
    EXPECT_EQ(log, std::vector<std::string>{"tbGo"});
    EXPECT_TRUE(window->IsClosed());

    // What fails in the work fails in the caller, as if it had run there.
    EXPECT_THROW(RunAside([] { throw std::bad_alloc(); }), std::bad_alloc);
    // The aside state and cursor are cleared even when the work throws.
    EXPECT_FALSE(WorkingAside());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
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
    // A canvas with no caption is named by its control name.
    EXPECT_EQ(gripInfo->text(QAccessible::Name), QStringLiteral("cnGripImage"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(line.Widget())->role(), QAccessible::Separator);
    // A push button is named by its caption, and the window by its title.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(ok.Widget())->text(QAccessible::Name), QStringLiteral("OK"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(window->Widget())->text(QAccessible::Name),
              QStringLiteral("Hash Value"));
}

TEST_F(Controls, TabKeyFollowsTabIndex) {
    // The buttons are created in a different order from their TabIndex, so the chain must follow
    // TabIndex rather than creation order.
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
    // Taking the button out of the Tab order leaves it focusable by click only.
    EXPECT_EQ(skipped.Widget()->focusPolicy(), Qt::ClickFocus);
}

TEST_F(Controls, DarkSchemeIsReportedAndKeepsDesignedGreyReadable) {
    // The light palette is saved so it can be put back at the end. EXPECT failures do not return,
    // so the restore still runs.
    const QPalette light = QApplication::palette();
    EXPECT_FALSE(IsDarkMode());
    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(0x2D, 0x2D, 0x30));
    dark.setColor(QPalette::WindowText, QColor(0xE6, 0xE6, 0xE6));
    QApplication::setPalette(dark);
    // Dark mode is derived from the application palette set just before.
    EXPECT_TRUE(IsDarkMode());
    // The fill colour follows the palette's window colour.
    EXPECT_EQ(FillColor(), Color::RGB(0x2D, 0x2D, 0x30));

    Label& status = window->Make<Label>("lbStatusText");
    // A designed grey of 0x60 sits close to the 0x2D ground, so the label must draw its text
    // lighter.
    status.TextColor(Color::RGB(0x60, 0x60, 0x60));
    const QColor drawn = status.Widget()->palette().color(QPalette::WindowText);
    // The drawn colour's lightness must exceed 0x2D + 96 = 141.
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
    // The window gets Return, and the default button is pressed without having the focus.
    QTest::keyClick(window->Widget(), Qt::Key_Return);
    EXPECT_EQ(pressed, 1);
    EXPECT_FALSE(window->IsClosed());
    QTest::keyClick(window->Widget(), Qt::Key_Escape);
    // Esc closes the dialog, while Return above left it open.
    EXPECT_TRUE(window->IsClosed());
}

TEST_F(Controls, LabelCutAtItsWidthEndsInAnEllipsisAndShowsTheWholeTextAsTooltip) {
    Label& label = window->Make<Label>("lbStatusText");
    label.SetBounds(10, 10, 120, 20);
    auto* shown = static_cast<QLabel*>(label.Widget());
    window->Show();
    // Any shown tooltip is hidden first, then a tooltip request is sent and whatever appears is
    // read. The result is empty when nothing shows.
    const auto tooltipAt = [&] {
        QToolTip::showText(QPoint(), QString());
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), shown->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(shown, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    const QString whole = QStringLiteral("File '/home/someone/a rather long folder name/data.bin' loaded.");

    label.Text("Short.");
    EXPECT_EQ(shown->text(), QStringLiteral("Short."));
    // A text that fits gets no tooltip.
    EXPECT_EQ(tooltipAt(), QString());

    label.Text(whole.toStdString());
    // The cut text ends in U+2026, the horizontal ellipsis.
    EXPECT_TRUE(shown->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(tooltipAt(), whole);
    // Text() gives back the whole text, not the cut one on display.
    EXPECT_EQ(label.Text().ToUtf8(), whole.toStdString());

    // A designed tooltip stays; a label wide enough shows the whole text again.
    label.Tooltip(String::FromUtf8("Designed help."));
    // A designed tooltip replaces the whole text as the tooltip.
    EXPECT_EQ(tooltipAt(), QStringLiteral("Designed help."));
    label.Width(900);
    // At 900 pixels the whole text fits and is shown uncut.
    EXPECT_EQ(shown->text(), whole);
    // A multi-line label wraps instead.
    label.Width(120);
    label.Multiline(true);
    // Narrow again, but multi-line: the text wraps and is shown whole, with no ellipsis.
    EXPECT_EQ(shown->text(), whole);
    // The tooltip is hidden so it does not carry over into the next test.
    QToolTip::showText(QPoint(), QString());
}

TEST_F(Controls, MessageBoxWithoutATitleCarriesTheProgramsName) {
    window->Show();
    for (const char* title : {"", "Unhandled Exception"}) {
        MessageDialog box;
        box.Title = String::FromUtf8(title);
        box.Message = String::FromUtf8("Selected file is a directory and cannot be handled by this application.");
        QString seen;
        // The callback polls every 10 ms for the modal box until the deadline. It can call itself
        // because a lambda may capture, by reference, the variable it initialises.
        std::function<void(QDeadlineTimer)> answer = [&](QDeadlineTimer deadline) {
            auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!shown && !deadline.hasExpired()) {
                // Capturing answer by reference holds because ShowModalWithin does not return
                // before the box has been answered.
                QTimer::singleShot(10, [&, deadline] { answer(deadline); });
                return;
            }
            ASSERT_NE(shown, nullptr);
            seen = shown->windowTitle();
            // Clicking a button closes the box and lets ShowModalWithin return.
            shown->buttons().front()->click();
        };
        // Scheduled before the modal call, which does not return until the box is closed.
        QTimer::singleShot(0, [&] { answer(QDeadlineTimer(5000)); });
        box.ShowModalWithin(*window);
        // An empty title is replaced by the program's name, and a given title is kept.
        EXPECT_EQ(seen, *title ? QString::fromUtf8(title) : QStringLiteral("Tarnex"));
    }
}

namespace {
// A window with a text area, a toolbar and a label that offers a menu, as the main window has.
struct KeyboardBench {
    explicit KeyboardBench(Bench& window)
        : area(window.Make<TextArea>("TextArea1h")), bar(window.Make<Toolbar>("Toolbar11")),
          label(window.Make<Label>("lbEncoding")) {
        // The label is placed below the text area (which spans y 10 to 110), so the two do not
        // overlap.
        label.SetBounds(10, 120, 80, 20);
        label.Text("UTF8");
        quit = Button("tbQuit", ToolButton::Styles::PushButton, "Quit", "Close the application.");
        save = Button("tbSaveFile", ToolButton::Styles::PushButton, "Save ...");
        hash = Button("tbHash", ToolButton::Styles::DropDownMenu, "Hash");
        wrap = Button("tbWrapText", ToolButton::Styles::ToggleButton, "Wrap");
        about = Button("tbAbout", ToolButton::Styles::PushButton, "About");
        // Seven items: quit, a separator, save, hash, wrap, a flexible space and about.
        for (auto& item : {quit, Button("ToolItem1", ToolButton::Styles::Separator, "Untitled"), save, hash, wrap,
                           Button("ToolItem6", ToolButton::Styles::FlexibleSpace, "Untitled"), about})
            bar.Append(item);
        // Disabling save gives the keyboard walk a disabled item to pass over.
        save->Enabled(false);
        auto menu = std::make_shared<MenuItem>();
        menu->Append(std::make_shared<MenuItem>("CRC32", "to_crc32"));
        menu->Append(std::make_shared<MenuItem>("MD5", "to_md5"));
        hash->DropDownMenu(menu);
        // The handlers capture this, so the bench must stay alive while the window can raise
        // events; each test keeps it as a local for its whole body.
        bar.Action.Attach([this](Toolbar&, ToolItem& item) {
            auto* button = dynamic_cast<ToolButton*>(&item);
            log.push_back(item.Name() + (button && button->Pushed() ? " pushed" : ""));
        });
        bar.DropDownMenuAction.Attach([this](Toolbar&, ToolItem& item, MenuItem& chosen) {
            log.push_back(item.Name() + " " + chosen.Tag().ToUtf8());
        });
        label.ConstructContextualMenu.Attach([](Label&, MenuItem& base, std::int64_t, std::int64_t) {
            for (const char* name : {"UTF8", "UTF16", "ASCII", "Ansi"})
                base.Append(std::make_shared<MenuItem>(name));
            return false;
        });
        label.ContextualMenuAction.Attach([this](Label& sender, MenuItem& chosen) {
            sender.Text(chosen.Text());
            log.push_back("lbEncoding " + chosen.Text().ToUtf8());
            return true;
        });
    }
    // The focus proxy is the inner editing widget, the one that actually holds the focus.
    QWidget* Editor() const { return area.Widget()->focusProxy(); }
    QToolButton* Of(const std::shared_ptr<ToolButton>& item) const { return ToolButtonOf(bar, *item); }

    TextArea& area;
    Toolbar& bar;
    Label& label;
    std::shared_ptr<ToolButton> quit, save, hash, wrap, about;
    std::vector<std::string> log;
};
} // namespace

TEST_F(Controls, ToolbarIsWalkedAndUsedWithTheKeyboard) {
    KeyboardBench b(*window);
    window->Show();
    QApplication::setActiveWindow(window->Widget());
    b.Editor()->setFocus();

    // F6 moves from the text to the toolbar's first item.
    Press(Qt::Key_F6);
    EXPECT_EQ(QApplication::focusWidget(), b.Of(b.quit));
    // Separators, spaces and disabled items are passed over; the ends lead round.
    struct Step {
        Qt::Key key;
        std::shared_ptr<ToolButton> lands;
    };
    // Right from quit passes the separator and the disabled save to land on hash. Right from about
    // wraps round to quit. Home and End go to the ends. Down and Up leave the focus where it is.
    for (const Step& step : {Step{Qt::Key_Right, b.hash}, Step{Qt::Key_Right, b.wrap}, Step{Qt::Key_Right, b.about},
                             Step{Qt::Key_Right, b.quit}, Step{Qt::Key_Left, b.about}, Step{Qt::Key_Home, b.quit},
                             Step{Qt::Key_End, b.about}, Step{Qt::Key_Left, b.wrap}, Step{Qt::Key_Down, b.wrap},
                             Step{Qt::Key_Up, b.wrap}}) {
        Press(step.key);
        EXPECT_EQ(QApplication::focusWidget(), b.Of(step.lands)) << step.lands->Name();
    }
    // Space and Enter press; Alt+Down opens the drop-down with its first entry selected.
    Press(Qt::Key_Space);
    Press(Qt::Key_Return);
    Press(Qt::Key_Left);
    QString selected;
    // Set up before Alt+Down, which does not return while the menu is open; the entry is then
    // taken with Return.
    TakeSelectedEntry(&selected);
    Press(Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(selected, QStringLiteral("CRC32"));
    // Enter on the button itself presses hash, which logs the bare name after the menu choice.
    Press(Qt::Key_Enter);
    EXPECT_EQ(b.log, (std::vector<std::string>{"tbWrapText pushed", "tbWrapText", "tbHash to_crc32", "tbHash"}));
    EXPECT_EQ(QApplication::focusWidget(), b.Of(b.hash));

    // An item that goes off under the keyboard hands the focus on.
    b.hash->Enabled(false);
    EXPECT_EQ(QApplication::focusWidget(), b.Of(b.wrap));

    // Esc back to the text, where Tab stays text; F6 returns to the item last used.
    Press(Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), b.Editor());
    Press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), b.Editor());
    // Tab went into the empty text as a tab character.
    EXPECT_EQ(b.area.Text().ToUtf8(), "\t");
    Press(Qt::Key_F6);
    EXPECT_EQ(QApplication::focusWidget(), b.Of(b.wrap));
}

TEST_F(Controls, F6AndShiftF6GoRoundThePanesAndALabelsMenuOpensFromTheKeyboard) {
    KeyboardBench b(*window);
    window->Show();
    QApplication::setActiveWindow(window->Widget());
    b.Editor()->setFocus();
    QWidget* label = b.label.Widget();

    struct Step {
        Qt::KeyboardModifiers modifiers;
        QWidget* lands;
    };
    // F6 goes round toolbar, label and text, and Shift+F6 goes the same round backwards.
    for (const Step& step : {Step{Qt::NoModifier, b.Of(b.quit)}, Step{Qt::NoModifier, label},
                             Step{Qt::NoModifier, b.Editor()}, Step{Qt::ShiftModifier, label},
                             Step{Qt::ShiftModifier, b.Of(b.quit)}, Step{Qt::ShiftModifier, b.Editor()}}) {
        Press(Qt::Key_F6, step.modifiers);
        EXPECT_EQ(QApplication::focusWidget(), step.lands);
    }

    // On the label: the menu keys, Space and Enter open its menu, first entry selected.
    Press(Qt::Key_F6, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), label);
    struct Opening {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    for (const Opening& opening : {Opening{Qt::Key_Menu, Qt::NoModifier}, Opening{Qt::Key_F10, Qt::ShiftModifier},
                                   Opening{Qt::Key_Down, Qt::AltModifier}, Opening{Qt::Key_Space, Qt::NoModifier}}) {
        QString selected;
        // Each of the four openings is closed with Esc, so none of them logs a choice.
        TakeSelectedEntry(&selected, false);
        Press(opening.key, opening.modifiers);
        EXPECT_EQ(selected, QStringLiteral("UTF8")) << opening.key;
    }
    QString selected;
    // Two steps down from the first entry, UTF8, land on ASCII, the third entry.
    WhenPopupOpens([&](QMenu* menu) {
        ASSERT_NE(menu, nullptr);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    Press(Qt::Key_Return);
    // Only ASCII was logged, which shows the four earlier openings chose nothing.
    EXPECT_EQ(b.log, std::vector<std::string>{"lbEncoding ASCII"});
    EXPECT_EQ(b.label.Text().ToUtf8(), "ASCII");
    // Esc on the label sends the focus back to the text.
    Press(Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), b.Editor());
}

TEST_F(Controls, AssistiveTechnologyPressesEveryToolItemAndOpensEveryMenu) {
    KeyboardBench b(*window);
    Label& status = window->Make<Label>("lbStatusText");
    // At 60 pixels wide, the status text is cut on screen.
    status.SetBounds(100, 120, 60, 20);
    const std::string whole = "Data successfully encoded, and this is more than the label can show.";
    status.Text(whole);
    window->Show();

    struct Expected {
        std::shared_ptr<ToolButton> item;
        QStringList actions;
        bool checkable;
    };
    // The drop-down offers both press and show-menu, and only the toggle is checkable.
    for (const Expected& e : {Expected{b.quit, {QAccessibleActionInterface::pressAction()}, false},
                              Expected{b.hash,
                                       {QAccessibleActionInterface::pressAction(),
                                        QAccessibleActionInterface::showMenuAction()},
                                       false},
                              Expected{b.wrap, {QAccessibleActionInterface::pressAction()}, true}}) {
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(b.Of(e.item));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(QAccessible::Name), e.item->Caption().ToQString());
        EXPECT_EQ(button->actionInterface()->actionNames(), e.actions) << e.item->Name();
        EXPECT_EQ(button->state().checkable, e.checkable);
        // The press may be handled later, so the check polls until the log's last entry starts
        // with the item's name ("tbWrapText pushed" for the toggle).
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !b.log.empty() && b.log.back().rfind(e.item->Name(), 0) == 0; }))
            << e.item->Name();
    }
    // Pressing wrap through assistive technology pushed it, just as a click does.
    EXPECT_TRUE(b.wrap->Pushed());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(b.Of(b.quit))->text(QAccessible::Description),
              QStringLiteral("Close the application."));
    // The toolbar's extension button is found by the object name Qt gives it, and it must have an
    // accessible name.
    auto* more = b.bar.Widget()->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_NE(more, nullptr);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(more)->text(QAccessible::Name).isEmpty());

    // The drop-down and the label's menu open on request, after the request has returned; the open
    // menu is the last child of its button or label, and pressing an entry there chooses it.
    const auto pressEntry = [](QAccessibleInterface* owner, const QString& entry) {
        WhenPopupOpens([owner, entry](QMenu*) {
            QAccessibleInterface* menu = owner->child(owner->childCount() - 1);
            ASSERT_TRUE(menu && menu->role() == QAccessible::PopupMenu);
            for (int i = 0; i < menu->childCount(); ++i)
                if (menu->child(i)->text(QAccessible::Name) == entry)
                    return menu->child(i)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            ADD_FAILURE() << "no entry " << entry.toStdString();
        });
        owner->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    };
    QAccessibleInterface* hash = QAccessible::queryAccessibleInterface(b.Of(b.hash));
    pressEntry(hash, QStringLiteral("MD5"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return b.log.back() == "tbHash to_md5"; }));
    // Choosing an entry also closed the drop-down menu.
    EXPECT_FALSE(b.Of(b.hash)->menu()->isVisible());
    QAccessibleInterface* label = QAccessible::queryAccessibleInterface(b.label.Widget());
    EXPECT_EQ(label->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::showMenuAction()});
    // The label's accessible name is its current text.
    EXPECT_EQ(label->text(QAccessible::Name), QStringLiteral("UTF8"));
    pressEntry(label, QStringLiteral("Ansi"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return b.log.back() == "lbEncoding Ansi"; }));

    // A label without a menu only reads, and reads whole.
    QAccessibleInterface* statusInfo = QAccessible::queryAccessibleInterface(status.Widget());
    EXPECT_TRUE(statusInfo->actionInterface()->actionNames().isEmpty());
    // The accessible name is the whole text, not the cut one on screen.
    EXPECT_EQ(statusInfo->text(QAccessible::Name), QString::fromStdString(whole));
}

TEST_F(Controls, DropDownButtonLosesItsHoverFrameWhenThePointerLeftWhileItsMenuWasOpen) {
    Toolbar& bar = window->Make<Toolbar>("Toolbar11");
    auto hash = Button("tbHash", ToolButton::Styles::DropDownMenu, "Hash");
    bar.Append(hash);
    auto menu = std::make_shared<MenuItem>();
    menu->Append(std::make_shared<MenuItem>("MD5", "to_md5"));
    hash->DropDownMenu(menu);
    window->Show();
    QToolButton* button = ToolButtonOf(bar, *hash);
    QTest::mouseMove(button, button->rect().center());
    // The button must register the hover before the menu is opened.
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->underMouse(); }));
    // The pointer goes down into the menu, which then closes. On X11 no leave
    // reaches the button while its menu holds the pointer: it still counts as under it.
    WhenPopupOpens([&](QMenu* open) {
        if (!open)
            return;
        QTest::mouseMove(open, QPoint(open->width() / 2, open->height() - 2));
        button->setAttribute(Qt::WA_UnderMouse, true);
        // Once the menu closes, the button has to drop its hover state, as the wait below checks.
        open->close();
    }, false);
    button->showMenu();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !button->underMouse(); }));
}
