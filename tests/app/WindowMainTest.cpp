// The main window from the user's side: start-up state, typing, the tool
// items' state, undo, view selection, the dialogs and quitting.
#include <gtest/gtest.h>

#include <functional>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QPalette>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include "AppDriver.h"
#include "OsFacts.h"
#include "StreamHooks.h"
#include "commands/MenuBar1.h"
#include "commands/Toolbar1.h"
#include "main_window/App.h"
#include "main_window/Startup.h"
#include "platform/data/Os.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TextArea.h"
#include "platform/ui/Window.h"
#include "views/ContainerBinaryData.h"
#include "views/ContainerTextArea.h"
#include "workbench/UndoManager.h"

namespace tarnex::test {
namespace {

// The status line of a fresh window; tests that compare against it after an action are checking
// that the action left the status alone.
constexpr char kWelcome[] = "Welcome. Enter text or click 'Open...' to encode to or decode shown data.";
// The first bytes of a PNG file, then some binary data.
constexpr char kPngBytes[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0";
// The length is given because the bytes hold zero bytes: a std::string built from the pointer
// alone would stop at the first of them, and sizeof also counts the literal's closing NUL, hence
// the minus one.
const std::string kPng(kPngBytes, sizeof kPngBytes - 1);

// The version fields and package strings are fixed values of the application object; the
// comparisons of raw pointers from get() check that the App, the main window and MenuBar1 share
// one menu bar object, not three equal ones.
TEST(StartUp, ApplicationObjectCarriesVersionDataAndSharesTheMenuBar) {
    platform::Runtime::Ensure();
    CreateApplicationObject();
    App* app = CurrentApp();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->MajorVersion(), 1);
    EXPECT_EQ(app->MinorVersion(), 2);
    EXPECT_EQ(app->BugVersion(), 0);
    EXPECT_EQ(app->NonReleaseVersion(), 87);
    EXPECT_EQ(app->StageCode(), 3);
    EXPECT_TRUE(app->ShortVersion().IsEmpty());
    EXPECT_EQ(app->PackageInfo().ToUtf8(), "A simple Base64 en-/decode utility.");
    EXPECT_EQ(app->LongVersion().ToUtf8(), "Copyright (c) The Tarnex developers");

    AppDriver d;
    EXPECT_EQ(app->MenuBar().get(), d.Window().MenuBar().get());
    EXPECT_EQ(app->MenuBar().get(), MenuBar1::Instance().get());
}

// A fresh window has an empty buffer, so the items that need data are off and Undo is off for lack
// of any snapshot, while the five listed items must work with nothing loaded.
TEST(StartUp, WindowOpensWithWelcomeEmptyFooterAndDataItemsDisabled) {
    AppDriver d;
    EXPECT_EQ(d.Window().Title().ToUtf8(), "Tarnex");
    EXPECT_EQ(d.Window().Width(), 632);
    EXPECT_EQ(d.Window().Height(), 400);
    EXPECT_EQ(d.Status(), kWelcome);
    EXPECT_EQ(d.ByteCount(), "0 bytes");
    EXPECT_EQ(d.EncodingName(), "UTF8");  // the encoding typed text is saved in
    EXPECT_TRUE(d.DataItemsDisabled());
    EXPECT_FALSE(d.Enabled("tbUndo"));
    for (const char* always : {"tbQuit", "tbOpenFile", "tbClear", "tbWrapText", "tbAbout"})
        EXPECT_TRUE(d.Enabled(always)) << always;

    // The text view shows, the binary-data view not; both fill the area above the footer.
    EXPECT_TRUE(d.TextViewShown());
    EXPECT_FALSE(d.BinaryViewShown());
    // Both views are cast to their shared RectControl base so one loop checks the same geometry
    // for each; a top of 2 and a height of 376 end them at 378, leaving 22 of the window's 400 for
    // the footer.
    for (platform::RectControl* view :
         {static_cast<platform::RectControl*>(&WindowMainTestAccess::TextView(d.Window())),
          static_cast<platform::RectControl*>(&WindowMainTestAccess::BinaryView(d.Window()))}) {
        EXPECT_EQ(view->Left(), 0);
        EXPECT_EQ(view->Top(), 2);
        EXPECT_EQ(view->Width(), 632);
        EXPECT_EQ(view->Height(), 376);
    }
    // Opening assigned an empty buffer; typing detects no encoding.
    EXPECT_TRUE(WindowMainTestAccess::RawData(d.Window()).IsPresent());
    EXPECT_EQ(WindowMainTestAccess::Encoding(d.Window()), platform::Encodings::UTF8());
}

// Each pass sets a light or a dark window colour before building a new driver, so the window reads
// that palette as it is made; the expected fills are not the palette's own colours, so the test
// checks that the window picks its fill by how dark the palette is rather than copying it.
TEST(StartUp, BackgroundFollowsADarkPalette) {
    platform::Runtime::Ensure();
    const QPalette before = QApplication::palette();
    for (bool dark : {false, true}) {
        QPalette palette = before;
        palette.setColor(QPalette::Window, dark ? QColor(0x20, 0x20, 0x20) : QColor(0xEF, 0xEF, 0xEF));
        palette.setColor(QPalette::WindowText, dark ? QColor(0xF0, 0xF0, 0xF0) : QColor(0x10, 0x10, 0x10));
        QApplication::setPalette(palette);
        AppDriver d;
        const platform::Color fill = WindowMainTestAccess::Background(d.Window()).FillColor();
        EXPECT_EQ(fill, dark ? platform::Color::RGB(0x33, 0x33, 0x33) : platform::Color::RGB(0xC0, 0xC0, 0xC0))
            << (dark ? "dark" : "light");
    }
    // Restores the palette taken at the start so that tests run later in the same process see the
    // original one.
    QApplication::setPalette(before);
}

// One typed character must give the singular "1 byte"; typed and pasted text go into the same
// buffer, byte for byte as the text view shows it.
TEST(Editing, TypedAndPastedTextFillTheBufferAndEnableTheDataItems) {
    AppDriver d;
    d.Type("h");
    EXPECT_TRUE(d.DataItemsEnabled());
    EXPECT_EQ(d.ByteCount(), "1 byte");
    d.Type("\xC3\xA9t\xC3\xA9");  // "été" after the h
    d.Paste(" \xE2\x82\xAC");      // " €"
    EXPECT_EQ(d.Text(), "h\xC3\xA9t\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(d.Buffer(), d.Text());  // typed text is held as UTF-8
    EXPECT_EQ(d.EncodingName(), "UTF8");  // typing detects nothing
    EXPECT_FALSE(d.Enabled("tbUndo"));  // nor takes a snapshot
}

// Clear snapshots "keep me" before emptying everything, which turns Undo on; undoing pops that
// snapshot, leaves the stack empty and turns Undo off again, so the third click must be a no-op.
TEST(Editing, ClearEmptiesEverythingAndUndoBringsItBack) {
    AppDriver d;
    d.Type("keep me");
    d.Click("tbClear");
    EXPECT_EQ(d.Status(), "All buffers cleared.");
    EXPECT_EQ(d.Text(), "");
    EXPECT_EQ(d.Buffer(), "");
    EXPECT_EQ(d.ByteCount(), "0 bytes");
    EXPECT_TRUE(d.DataItemsDisabled());
    EXPECT_TRUE(d.Enabled("tbUndo"));

    d.Click("tbUndo");
    EXPECT_EQ(d.Text(), "keep me");
    EXPECT_EQ(d.Buffer(), "keep me");
    EXPECT_EQ(d.EncodingName(), "UTF8");
    EXPECT_TRUE(d.DataItemsEnabled());
    EXPECT_FALSE(d.Enabled("tbUndo"));

    // Undo with an empty stack changes nothing.
    d.Click("tbUndo");
    EXPECT_EQ(d.Text(), "keep me");
}

TEST(Editing, EditDeleteMenuClearsLikeTheToolItem) {
    AppDriver d;
    d.Type("x");
    // The item is found by its menu name and dispatched as the menu would; the ASSERT ends the
    // test before *item is used if the lookup finds nothing.
    auto item = d.Window().MenuBar()->_Lookup("EditClear");
    ASSERT_TRUE(item);
    d.Window().DispatchMenuItem(*item);
    EXPECT_EQ(d.Status(), "All buffers cleared.");
    EXPECT_EQ(d.Text(), "");
}

// Wrapping swaps the editor widget (the keyboard test checks that it changes), so text and buffer
// must be carried across and typing must keep appending to the same buffer in either mode.
TEST(Editing, WrapKeepsTextAndBuffer) {
    AppDriver d;
    d.Type("one line that is long enough");
    const std::string before = d.Buffer();
    d.Click("tbWrapText");
    EXPECT_EQ(d.Text(), "one line that is long enough");
    EXPECT_EQ(d.Buffer(), before);
    d.Type("!");  // typing goes on in the wrapping area
    EXPECT_EQ(d.Buffer(), before + "!");
    d.Click("tbWrapText");
    EXPECT_EQ(d.Text(), before + "!");
}

TEST(Editing, KeysTypedAfterAWrapSwitchGoIntoTheShownText) {
    AppDriver d;
    d.Type("abc");
    for (const char* key : {"X", "Y"}) {  // switched to wrapped lines, then back
        d.Click("tbWrapText");
        // Keys go to whichever widget has focus, as a user's would; the ASSERT makes sure that is
        // the new editor after each switch, and Settle lets queued events run before the text is
        // read.
        ASSERT_EQ(QApplication::focusWidget(), d.Editor());
        QTest::keyClicks(QApplication::focusWidget(), key);
        Settle();
        EXPECT_NE(d.Text().find(key), std::string::npos) << key;
        EXPECT_EQ(d.Buffer(), d.Text());
    }
}

// After 27 encodes the stack has received buffers[0] to buffers[26] and keeps only the newest 26:
// the first Undo brings back buffers[26], the last one buffers[1], and buffers[0] is gone, so the
// final click leaves buffers[1] in place.
TEST(Undo, KeepsTheNewest26SnapshotsAndRecallsEachIntoItsView) {
    AppDriver d;
    d.Type("a");
    std::vector<std::string> buffers{d.Buffer()};
    for (int i = 0; i < 27; ++i) {  // each encode pushes the buffer before it
        d.Click("tbEncode");
        buffers.push_back(d.Buffer());
    }
    EXPECT_EQ(d.Status(), "Data successfully encoded.");
    for (int i = 26; i >= 1; --i) {
        ASSERT_TRUE(d.Enabled("tbUndo")) << i;
        d.Click("tbUndo");
        ASSERT_EQ(d.Buffer(), buffers[i]) << i;
        ASSERT_EQ(d.Text(), buffers[i]) << i;
    }
    // The oldest buffer ("a") fell off the stack.
    EXPECT_FALSE(d.Enabled("tbUndo"));
    d.Click("tbUndo");
    EXPECT_EQ(d.Buffer(), buffers[1]);
}

// The PNG bytes switch to the binary view, Clear falls back to the text view, and Undo must
// restore the bytes together with their view and the file type presumed for them.
TEST(Undo, RecallsBinaryDataIntoTheBinaryView) {
    TempFolder folder;
    WriteFile(folder.File("pixel.png"), kPng);
    AppDriver d;
    d.Open(folder.File("pixel.png"));
    EXPECT_TRUE(d.BinaryViewShown());
    EXPECT_FALSE(d.TextViewShown());
    EXPECT_EQ(d.PresumedType(), "Presumed file-type: PNG Image");
    EXPECT_TRUE(d.DataItemsEnabled());

    d.Click("tbClear");
    EXPECT_TRUE(d.TextViewShown());
    EXPECT_FALSE(d.BinaryViewShown());

    d.Click("tbUndo");
    EXPECT_TRUE(d.BinaryViewShown());
    EXPECT_EQ(d.PresumedType(), "Presumed file-type: PNG Image");
    EXPECT_EQ(d.Buffer(), kPng);
}

// Bytes read where they lie in a file take nothing of the undo stack's memory
// budget, so opening a large file does not push the earlier snapshots out;
// once they are taken into memory (saving onto a file that a mapping holds
// where the system locks it), they count like any others.
TEST(Undo, FileBytesCountAgainstTheBudgetOnlyOnceInMemory) {
    // The 64 KiB file below is far above the 4096 passed to MapFrom and four times the 16 KiB
    // budget set next.
    const ::test::StreamHooks hooks;
    hooks.MapFrom(4096);
    struct Budget {
        // The budget is set on construction and reset to 0 on destruction, so it is put back on
        // every way out of the test, including an ASSERT's early return.
        Budget() { UndoManager::SetBudgetForTests(16 * 1024); }
        ~Budget() { UndoManager::SetBudgetForTests(0); }
    } budget;
    TempFolder folder;
    const std::string large(64 * 1024, 'x');
    for (const bool saveOntoIt : {false, true}) {
        SCOPED_TRACE(saveOntoIt ? "saved onto" : "opened");
        const std::string path = folder.File(saveOntoIt ? "saved.txt" : "opened.txt");
        WriteFile(path, large);
        AppDriver d;
        d.Type("typed first");
        d.Open(path);
        if (saveOntoIt)
            d.Save(path);
        d.Click("tbEncode");  // the file's bytes become a snapshot

        // Open pushes "typed first" and the encode pushes the file's bytes, which the first Undo
        // brings back; counted in memory, those 64 KiB alone exceed the budget and push "typed
        // first" out, turning Undo off, while uncounted they leave it on the stack.
        d.Click("tbUndo");
        EXPECT_EQ(d.Buffer(), large);
        // Only saving onto the file on a system whose mappings lock it forces the bytes into
        // memory; in every other case they stay out of the budget.
        const bool inMemory = saveOntoIt && platform::os::MappingLocksFile();
        ASSERT_EQ(d.Enabled("tbUndo"), !inMemory);
        if (!inMemory) {
            d.Click("tbUndo");
            EXPECT_EQ(d.Text(), "typed first");
        }
    }
}

// The pasted text is the Base64 form of the PNG bytes, so decoding yields binary data and switches
// views; Choose picks the "from BASE64" entry of the Decode item's menu, and Undo must restore the
// text view as well as the buffer.
TEST(Decode, BinaryResultShowsTheBinaryViewAndUndoBringsTheTextBack) {
    AppDriver d;
    const std::string base64 = QByteArray::fromStdString(kPng).toBase64().toStdString();
    d.Paste(base64);
    d.Choose("tbDecode", "from BASE64");
    EXPECT_EQ(d.Status(), "Data successfully decoded.");
    EXPECT_TRUE(d.BinaryViewShown());
    EXPECT_EQ(d.PresumedType(), "Presumed file-type: PNG Image");
    EXPECT_EQ(d.Buffer(), kPng);
    EXPECT_EQ(d.Text(), base64);  // the hidden text view keeps what was decoded

    d.Click("tbUndo");
    EXPECT_TRUE(d.TextViewShown());
    EXPECT_EQ(d.Text(), base64);
    EXPECT_EQ(d.Buffer(), base64);
}

// Status positions count from one, so the '%' at index 4 is reported at 5; a failed decode leaves
// text, buffer and view as they were and pushes no snapshot, and the HEX choice fails on the same
// text too.
TEST(Decode, TextThatIsNotValidChangesNothingAndSaysWhere) {
    AppDriver d;
    d.Type("QUJD%RA==");
    d.Click("tbDecode");
    EXPECT_EQ(d.Status(), "Decoding failed: character '%' at position 5 is not Base64.");
    EXPECT_EQ(d.Text(), "QUJD%RA==");
    EXPECT_EQ(d.Buffer(), "QUJD%RA==");
    EXPECT_TRUE(d.TextViewShown());
    EXPECT_FALSE(d.Enabled("tbUndo"));  // no snapshot was taken

    d.Choose("tbDecode", "from HEX");
    EXPECT_NE(d.Status().find("Decoding failed: "), std::string::npos);
    EXPECT_EQ(d.Buffer(), "QUJD%RA==");
}

// The binary load replaces the typed text; toggling wrap twice and choosing an encoding while the
// binary view shows may only touch the hidden text, so the buffer and the saved file stay exactly
// the PNG bytes.
TEST(BinaryView, WrapAndFooterEncodingLeaveTheBinaryBufferAlone) {
    TempFolder folder;
    WriteFile(folder.File("pixel.png"), kPng);
    AppDriver d;
    d.Type("text typed before");
    d.Open(folder.File("pixel.png"));
    ASSERT_TRUE(d.BinaryViewShown());

    d.Click("tbWrapText");
    d.Click("tbWrapText");
    // The footer's encoding menu sets the hidden text view's text.
    d.ChooseFooterEncoding("Ansi");
    EXPECT_EQ(d.Buffer(), kPng);
    EXPECT_TRUE(d.BinaryViewShown());

    d.Save(folder.File("out.png"));
    EXPECT_EQ(ReadFile(folder.File("out.png")), kPng);
}

// Decoding the pasted Base64 shows the binary view while the hidden text view still holds the
// Base64 text.
TEST(BinaryView, KeysTypedWhileItShowsChangeNoHiddenText) {
    AppDriver d;
    const std::string base64 = QByteArray::fromStdString(kPng).toBase64().toStdString();
    d.Paste(base64);
    d.Click("tbDecode");
    ASSERT_TRUE(d.BinaryViewShown());

    // Select All, Delete, a typed letter and Edit > Paste reach no text that nobody sees.
    QGuiApplication::clipboard()->setText("pasted");
    d.Shortcut(Qt::Key_A, Qt::ControlModifier);
    d.Key(Qt::Key_Delete);
    d.Key(Qt::Key_X);
    d.Shortcut(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(d.Text(), base64);
    EXPECT_EQ(d.Buffer(), kPng);
    d.Click("tbDecode");  // decodes the text that was decoded before
    EXPECT_EQ(d.Buffer(), kPng);

    // Once the text shows again, typing goes into it.
    d.Click("tbUndo");
    // The two Undos step back over the second decode and then the first, which brings the text
    // view back with the Base64 text; Ctrl+End puts the caret after it so the typed "!" is
    // appended.
    d.Click("tbUndo");
    ASSERT_TRUE(d.TextViewShown());
    d.Key(Qt::Key_End, Qt::ControlModifier);
    d.Key(Qt::Key_Exclam);
    EXPECT_EQ(d.Text(), base64 + "!");
}

// The file's last byte lies outside ASCII and the open reads it as ANSI; the snapshot count is
// taken after the open so that only what the footer choices add is counted.
TEST(Footer, EncodingChoiceConvertsTheShownTextAndIsTheEncodingFromThenOn) {
    TempFolder folder;
    WriteFile(folder.File("cafe.txt"), "caf\xE9");
    AppDriver d;
    d.Open(folder.File("cafe.txt"));
    ASSERT_EQ(d.EncodingName(), "ANSI");
    const auto snapshots = UndoManager::This().Count();

    // Every character exists in UTF-16: the text stays, its bytes are UTF-16 with the mark UTF-16 needs.
    d.ChooseFooterEncoding("UTF16");
    EXPECT_EQ(d.EncodingName(), "UTF16");
    EXPECT_EQ(d.Text(), "caf\xC3\xA9");
    // The 10 bytes are the two-byte mark followed by four characters of two bytes each.
    EXPECT_EQ(d.Buffer(), std::string("\xFF\xFE" "c\0a\0f\0\xE9\0", 10));
    EXPECT_EQ(d.ByteCount(), "10 bytes");
    EXPECT_EQ(WindowMainTestAccess::Encoding(d.Window()), platform::Encodings::UTF16());

    // ASCII has no "\xC3\xA9": it becomes "?", after a snapshot that Undo brings back.
    d.ChooseFooterEncoding("Ansi");
    EXPECT_EQ(d.EncodingName(), "ANSI");
    // Neither the UTF16 choice nor the Ansi one added a snapshot, since neither lost a character;
    // only the lossy ASCII conversion below pushes one.
    EXPECT_EQ(UndoManager::This().Count(), snapshots);
    d.ChooseFooterEncoding("ASCII");
    EXPECT_EQ(d.EncodingName(), "ASCII");
    EXPECT_EQ(d.Text(), "caf?");
    EXPECT_EQ(d.Buffer(), "caf?");
    EXPECT_EQ(d.Status(), "Converted to ASCII: 1 character became \"?\".");
    EXPECT_EQ(WindowMainTestAccess::Encoding(d.Window()), platform::Encodings::ASCII());
    ASSERT_EQ(UndoManager::This().Count(), snapshots + 1);
    // Undo restores the state from before the ASCII choice, the ANSI one, not the UTF16 state in
    // between.
    d.Click("tbUndo");
    EXPECT_EQ(d.Text(), "caf\xC3\xA9");
    EXPECT_EQ(d.Buffer(), "caf\xE9");
    EXPECT_EQ(d.EncodingName(), "ANSI");
}

// WithWindow runs its first function on the window the second one opens, here the hash dialog,
// whose value is read from its tbHashValue area; buffer, Undo and status must stay as they were.
TEST(Hash, ShowsTheDigestInItsDialogWithoutTouchingBufferOrUndo) {
    AppDriver d;
    d.Type("abc");
    std::string shown;
    d.WithWindow(
        [&](platform::Window& dialog) {
            auto* area = dynamic_cast<platform::TextArea*>(dialog._ControlByName("tbHashValue"));
            ASSERT_NE(area, nullptr);
            shown = area->Text().ToUtf8();
        },
        [&] { d.Click("tbHash"); });
    EXPECT_EQ(shown, "900150983cd24fb0d6963f7d28e17f72");  // MD5 of "abc"
    EXPECT_EQ(d.Buffer(), "abc");
    EXPECT_FALSE(d.Enabled("tbUndo"));
    EXPECT_EQ(d.Status(), kWelcome);  // hashing shows no status text

    d.WithWindow(
        [&](platform::Window& dialog) {
            shown = dynamic_cast<platform::TextArea*>(dialog._ControlByName("tbHashValue"))->Text().ToUtf8();
        },
        [&] { d.Choose("tbHash", "SHA-3 256"); });
    EXPECT_EQ(shown, "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532");
}

// WithAnswers with no value makes the file dialog come back without a choice, like a cancel, while
// the request with its title is still recorded; a folder chosen in the dialog gets a message, but
// dropped folders and missing files leave the message count at one.
TEST(Files, CancelledOrFolderChoiceLoadsNothing) {
    TempFolder folder;
    AppDriver d;
    d.Type("unchanged");

    d.WithAnswers(std::nullopt, [&] { d.Click("tbOpenFile"); });
    ASSERT_EQ(d.fileRequests.size(), 1u);
    EXPECT_EQ(d.fileRequests[0].title, "Select a file");
    EXPECT_EQ(d.Text(), "unchanged");
    EXPECT_EQ(d.Status(), kWelcome);

    d.Open(folder.Path());
    ASSERT_EQ(d.messages.size(), 1u);
    EXPECT_EQ(d.messages[0], "Selected file is a directory and cannot be handled by this application.");
    EXPECT_EQ(d.Text(), "unchanged");
    EXPECT_EQ(d.Status(), kWelcome);
    EXPECT_FALSE(d.Enabled("tbUndo"));

    // Dropped folders and missing files are ignored without a word.
    d.Drop(folder.Path());
    d.Drop(folder.File("missing.txt"));
    EXPECT_EQ(d.messages.size(), 1u);
    EXPECT_EQ(d.Text(), "unchanged");
    EXPECT_FALSE(d.Enabled("tbUndo"));
}

// A dropped file is always taken as a copy, whatever the source proposes, so
// that no file manager deletes or moves the original; a source that offers
// only a move is refused.
TEST(Files, TypingGoesOnInTheTextThatALoadShows) {
    // Whether the file arrives by drop or by Open, "typed before" is replaced by the file's text,
    // and Ctrl+End then D must append to what is shown, giving "abcd".
    TempFolder folder;
    WriteFile(folder.File("a.txt"), "abc");
    const std::function<void(AppDriver&)> loads[] = {
        [&](AppDriver& d) { d.Drop(folder.File("a.txt")); },
        [&](AppDriver& d) { d.Open(folder.File("a.txt")); },
    };
    for (const auto& load : loads) {
        AppDriver d;
        d.Type("typed before");
        load(d);
        d.Key(Qt::Key_End, Qt::ControlModifier);
        d.Key(Qt::Key_D);
        EXPECT_EQ(d.Text(), "abcd");
    }
}

// A text too large to read through within a frame is read aside: it gets the
// encoding the same bytes get in a small file, and keys typed next go into it.
TEST(Files, ALargeTextGetsTheEncodingOfTheSameBytesInASmallOne) {
    // Each large file repeats its unit until it passes 16 MiB plus 64 bytes, 16,777,280 bytes, and
    // the small one is the same mark and two units, so both start with the same bytes; the
    // encoding detected for the small file is what the large one must get.
    TempFolder folder;
    const struct {
        std::string mark, unit;
    } texts[] = {
        {"", "plain \xC3\xA9t\xC3\xA9\n"},
        {"", "caf\xE9\n"},
        {"\xFF\xFE", std::string("a\0b\0\n\0", 6)},
    };
    for (const auto& t : texts) {
        std::string large = t.mark;
        while (large.size() < (16u << 20) + 64) large += t.unit;
        WriteFile(folder.File("small.txt"), t.mark + t.unit + t.unit);
        WriteFile(folder.File("large.txt"), large);
        AppDriver d;
        d.Drop(folder.File("small.txt"));
        const std::string name = d.EncodingName();
        d.Drop(folder.File("large.txt"));
        SCOPED_TRACE(name);
        EXPECT_EQ(d.EncodingName(), name);
        EXPECT_TRUE(d.TextViewShown());
        EXPECT_EQ(d.Status(), "File '" + ::test::NativePath(folder.File("large.txt")) + "' loaded.");
        d.Key(Qt::Key_End, Qt::ControlModifier);
        d.Key(Qt::Key_D);
        const std::string text = d.Text();
        // Every unit ends with a line break, so after Ctrl+End the typed d follows "\n".
        EXPECT_EQ(text.substr(text.size() - 2), "\nd");
        // Clear and Undo show it through the same reading.
        d.Click("tbClear");
        d.Click("tbUndo");
        EXPECT_EQ(d.EncodingName(), name);
        EXPECT_EQ(d.Text(), text);
    }
}

// Drop's last argument is the action the source proposes, always Move here; a copy is taken
// whenever Copy is among the offered actions, and a move-only offer is refused with IgnoreAction
// and leaves the buffer as before. In the binary-view cases the PNG is dropped first, so the
// second drop lands on that view.
TEST(Files, DropsAreTakenAsACopy) {
    TempFolder folder;
    WriteFile(folder.File("notes.txt"), "plain text\n");
    WriteFile(folder.File("pixel.png"), kPng);
    const struct {
        std::string file;
        bool onBinaryView;
        Qt::DropActions offered;
        Qt::DropAction taken;
    } cases[] = {
        {"notes.txt", false, Qt::CopyAction | Qt::MoveAction, Qt::CopyAction},
        {"pixel.png", true, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction},
        {"notes.txt", false, Qt::MoveAction, Qt::IgnoreAction},
        {"pixel.png", true, Qt::MoveAction, Qt::IgnoreAction},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file + (c.onBinaryView ? " on the binary view" : " on the text view"));
        AppDriver d;
        if (c.onBinaryView) d.Drop(folder.File("pixel.png"));
        const std::string before = d.Buffer();
        EXPECT_EQ(d.Drop(folder.File(c.file), c.onBinaryView, c.offered, Qt::MoveAction), c.taken);
        EXPECT_EQ(d.Buffer(), c.taken == Qt::CopyAction ? ReadFile(folder.File(c.file)) : before);
    }
}

// "plain text\n" is 11 bytes; the proposed save name follows the loaded data, Untitled.txt after
// the text file and Untitled.png after the PNG.
TEST(Files, LoadShowsPathInStatusAndSaveProposesTheTypesExtension) {
    TempFolder folder;
    WriteFile(folder.File("notes.txt"), "plain text\n");
    WriteFile(folder.File("pixel.png"), kPng);
    AppDriver d;

    d.Open(folder.File("notes.txt"));
    EXPECT_EQ(d.Status(), "File '" + ::test::NativePath(folder.File("notes.txt")) + "' loaded.");
    EXPECT_EQ(d.ByteCount(), "11 bytes");
    EXPECT_EQ(d.EncodingName(), "UTF8");
    EXPECT_TRUE(d.Enabled("tbUndo"));  // the empty buffer from before the load
    d.Save(folder.File("copy.txt"));
    EXPECT_EQ(d.fileRequests.back().proposedName, "Untitled.txt");
    EXPECT_EQ(d.Status(), "File successfully written.");

    d.Drop(folder.File("pixel.png"));
    EXPECT_TRUE(d.BinaryViewShown());
    EXPECT_EQ(d.Text(), "");  // the load emptied the text view
    d.Save(folder.File("copy.png"));
    EXPECT_EQ(d.fileRequests.back().proposedName, "Untitled.png");

    // Decoding the empty text right after a binary load empties the buffer; undo brings the file back.
    d.Click("tbDecode");
    EXPECT_TRUE(d.TextViewShown());
    EXPECT_EQ(d.Buffer(), "");
    d.Click("tbUndo");
    EXPECT_TRUE(d.BinaryViewShown());
    EXPECT_EQ(d.Buffer(), kPng);
}

// Names outside every 8-bit code page: a narrow path anywhere between the
// dialog and the file system would lose them.
TEST(Files, NonAsciiNamesOpenDropAndSaveByteExact) {
    TempFolder folder;
    // The bytes hold a zero byte, an 0xFF and a CR LF pair, so reading or writing that stops at a
    // zero or changes line ends fails the comparison; the length is given because of that zero
    // byte.
    const std::string bytes("d\xC3\xA4ta\0\xFF\r\n", 9);
    const std::string name = "Gr\xC3\xBC\xC3\x9F" "e-\xD0\xB4\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5-\xE6\x97\xA5\xE6\x9C\xAC.bin";
    WriteFile(folder.File(name), bytes);
    AppDriver d;

    d.Open(folder.File(name));
    EXPECT_EQ(d.Buffer(), bytes);
    EXPECT_EQ(d.Status(), "File '" + ::test::NativePath(folder.File(name)) + "' loaded.");
    // Saving under a second name with another non-ASCII character in front checks the save path
    // too, and the Clear before the drop makes the drop reload the bytes rather than find them
    // already there.
    d.Save(folder.File("\xE2\x82\xAC-" + name));
    EXPECT_EQ(d.Status(), "File successfully written.");
    EXPECT_EQ(ReadFile(folder.File("\xE2\x82\xAC-" + name)), bytes);

    d.Click("tbClear");
    d.Drop(folder.File(name));
    EXPECT_EQ(d.Buffer(), bytes);
}

// The Save tool item is off with an empty buffer, yet Save As from the menu must still run and
// write an empty file.
TEST(Files, SaveAsFromTheMenuRunsWhileTheSaveItemIsDisabled) {
    TempFolder folder;
    AppDriver d;
    ASSERT_FALSE(d.Enabled("tbSaveFile"));
    d.Save(folder.File("empty.txt"));
    ASSERT_EQ(d.fileRequests.size(), 1u);
    EXPECT_EQ(d.fileRequests[0].kind, platform::FileDialogRequest::Kind::Save);
    EXPECT_EQ(ReadFile(folder.File("empty.txt")), "");
    EXPECT_EQ(d.Status(), "File successfully written.");
}

// The about window is centred over the main one with the result truncated: a 632-wide main window
// at left 100 and a 300-wide about window give 100 + 166 = 266; its top sits 40 below the main
// window's top.
TEST(About, ShowsCentredAboveTheMainWindow) {
    AppDriver d;
    bool shown = false;
    d.WithWindow(
        [&](platform::Window& about) {
            shown = true;
            EXPECT_EQ(about.Title().ToUtf8().empty(), false);
            EXPECT_EQ(about.Left(),
                      static_cast<std::int64_t>(d.Window().Left() + (d.Window().Width() - about.Width()) * 0.5));
            EXPECT_EQ(about.Top(), d.Window().Top() + 40);
        },
        [&] { d.Click("tbAbout"); });
    EXPECT_TRUE(shown);
    EXPECT_FALSE(d.Window().IsClosed());
}

// F6 puts focus on the first tool item, tbQuit, and Right steps through the items in order; Return
// or Space runs the focused one.
TEST(Keyboard, EveryToolItemAndTheFooterMenuRunWithoutAMouse) {
    TempFolder folder;
    AppDriver d;
    d.Type("Hello");
    QWidget* unwrapped = d.Editor();
    d.Key(Qt::Key_F6);
    EXPECT_EQ(d.Focused(), "tbQuit");
    const auto next = [&](const char* item) {
        d.Key(Qt::Key_Right);
        EXPECT_EQ(d.Focused(), item);
    };

    next("tbOpenFile");
    d.WithAnswers(std::nullopt, [&] { d.Key(Qt::Key_Return); });
    EXPECT_EQ(d.fileRequests.size(), 1u);
    next("tbSaveFile");
    d.WithAnswers(folder.File("hello.txt"), [&] { d.Key(Qt::Key_Return); });
    EXPECT_EQ(ReadFile(folder.File("hello.txt")), "Hello");
    next("tbEncode");
    d.Key(Qt::Key_Return);
    EXPECT_EQ(d.Text(), "SGVsbG8=");
    next("tbDecode");
    // KeysInNextMenu queues keys for the menu that Alt+Down opens next, so Return takes its first
    // entry, which decodes the text back to "Hello".
    d.KeysInNextMenu({Qt::Key_Return}); // the first entry, selected as the menu opens
    d.Key(Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(d.Text(), "Hello");
    EXPECT_EQ(d.Status(), "Data successfully decoded.");
    next("tbHash");
    std::string digest;
    d.WithWindow(
        [&](platform::Window& dialog) {
            digest = dynamic_cast<platform::TextArea*>(dialog._ControlByName("tbHashValue"))->Text().ToUtf8();
        },
        [&] { d.Key(Qt::Key_Return); });
    EXPECT_EQ(digest, "8b1a9953c4611296a827abf8c47804d7"); // MD5 of "Hello"
    next("tbUndo");
    // Undo takes back the decode, so the encoded text shows again.
    d.Key(Qt::Key_Return);
    EXPECT_EQ(d.Text(), "SGVsbG8=");
    next("tbClear");
    d.Key(Qt::Key_Space);
    EXPECT_EQ(d.Status(), "All buffers cleared.");
    next("tbWrapText");
    d.Key(Qt::Key_Space);
    // The editor widget changes with wrapping, so it must differ from the pointer kept at the
    // start.
    EXPECT_NE(d.Editor(), unwrapped);
    next("tbAbout");
    bool about = false;
    d.WithWindow([&](platform::Window&) { about = true; }, [&] { d.Key(Qt::Key_Return); });
    EXPECT_TRUE(about);

    // Esc goes back to the text that shows now; Shift+F6 on to the footer's encoding name.
    d.Key(Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), d.Editor());
    // Shift+F6 reaches the footer's encoding label, Shift+F10 opens its menu, and the queued Down
    // and Return in that menu pick UTF16.
    d.Key(Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_EQ(d.Focused(), "lbEncoding");
    d.KeysInNextMenu({Qt::Key_Down, Qt::Key_Return});
    d.Key(Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(d.EncodingName(), "UTF16");

    d.Key(Qt::Key_F6);
    d.Key(Qt::Key_F6);
    // Two F6 presses bring focus back to tbAbout, the item last focused among the tool items, and
    // Right from it reaches the item whose Return closes the window.
    EXPECT_EQ(d.Focused(), "tbAbout");
    d.Key(Qt::Key_Right);
    d.Key(Qt::Key_Return);
    EXPECT_TRUE(d.Window().IsClosed());
}

// The names are read through each area's focus proxy, the widget that takes keyboard focus, and
// must be more than the object name; every tool button must have a name as well.
TEST(Accessibility, TextAreasAndToolItemsHaveNamesAScreenReaderCanSay) {
    AppDriver d;
    auto& view = WindowMainTestAccess::TextView(d.Window());
    for (const char* name : {"TextArea1h", "TextArea1nh"}) {
        auto* area = dynamic_cast<platform::TextArea*>(view._ControlByName(name));
        ASSERT_NE(area, nullptr);
        QAccessibleInterface* info = QAccessible::queryAccessibleInterface(area->Widget()->focusProxy());
        EXPECT_FALSE(info->text(QAccessible::Name).isEmpty()) << name;
        EXPECT_NE(info->text(QAccessible::Name).toStdString(), name);
    }
    for (QToolButton* button : WindowMainTestAccess::Toolbar(d.Window()).Widget()->findChildren<QToolButton*>())
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name).isEmpty())
            << button->objectName().toStdString();
}

// Each way of quitting gets its own driver, since the first one leaves its window closed.
TEST(Quit, CtrlQAndTheQuitItemCloseTheWindow) {
    {
        AppDriver d;
        d.Shortcut(Qt::Key_Q, Qt::ControlModifier);
        EXPECT_TRUE(d.Window().IsClosed());
    }
    {
        AppDriver d;
        d.Click("tbQuit");
        EXPECT_TRUE(d.Window().IsClosed());
    }
}

} // namespace
} // namespace tarnex::test
