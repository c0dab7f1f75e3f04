// The hash-value dialog and the about box on real windows, shown modally
// within a parent and answered through the modal seam as a user would.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QPalette>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QWidget>

#include <optional>
#include <string>

#include "dialogs/WindowAbout.h"
#include "dialogs/WindowShowHash.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ModalSeam.h"
#include "platform/ui/TextArea.h"
#include "views/GuiDriver.h"

namespace tarnex {
namespace {

using platform::String;
using test::ControlOf;

// The expected name and geometry of one form control, in content-area coordinates.
struct Bounds {
    const char* name;
    int left, top, width, height;
};

// Positions both in the form's values and on screen (relative to the content area).
void ExpectBounds(const platform::FormOwner& owner, std::initializer_list<Bounds> expected) {
    for (const Bounds& b : expected) {
        // ControlOf looks the control up by name in the form. Each field is then checked against
        // both the control's values and its widget's geometry.
        auto& control = ControlOf<platform::RectControl>(owner, b.name);
        EXPECT_EQ(control.Left(), b.left) << b.name;
        EXPECT_EQ(control.Top(), b.top) << b.name;
        EXPECT_EQ(control.Width(), b.width) << b.name;
        EXPECT_EQ(control.Height(), b.height) << b.name;
        EXPECT_EQ(control.Widget()->geometry(), QRect(b.left, b.top, b.width, b.height)) << b.name;
    }
}

// A fixed dialog offers only a close box: no maximize or minimize button, and no resizing.
void ExpectFixedDialogFrame(const platform::Window& w) {
    EXPECT_TRUE(w.HasCloseButton());
    EXPECT_FALSE(w.HasMaximizeButton());
    EXPECT_FALSE(w.HasMinimizeButton());
    EXPECT_FALSE(w.Resizeable());
}

// Once open, the frame holds the designed size: no resizing.
void ExpectFixedSize(const platform::Window& w) {
    // Equal minimum and maximum sizes leave the window manager no room to resize it.
    EXPECT_EQ(w.Widget()->minimumSize(), w.Widget()->maximumSize());
}

class DialogTest : public ::testing::Test {
protected:
    // The application must exist before any widget is made. Each test then gets a fresh 632 by 400
    // host window as the modal parent.
    void SetUp() override {
        test::EnsureApplication();
        parent = test::HostWindow::Open(632, 400, nullptr);
    }
    // Closing the parent after each test keeps one test's windows from reaching the next.
    void TearDown() override { parent->Close(); }

    std::shared_ptr<test::HostWindow> parent;
};

// ------------------------------------------------------------ hash value

QTextEdit* EditOf(WindowShowHash& dialog) { return qobject_cast<QTextEdit*>(test::EditorOf(dialog.tbHashValue())); }

TEST_F(DialogTest, HashDialogIsBuiltFromItsForm) {
    // The dialog is built but never shown, so the test closes it itself at the end.
    auto dialog = platform::ImplicitInstance<WindowShowHash>();
    EXPECT_EQ(dialog->Width(), 460);
    EXPECT_EQ(dialog->Height(), 224);
    EXPECT_EQ(dialog->Title(), std::string_view("Hash Value"));
    ExpectFixedDialogFrame(*dialog);
    ExpectBounds(*dialog, {{"lbTitle", 20, 20, 420, 32}, {"tbHashValue", 20, 64, 420, 95}, {"btnOk", 170, 179, 120, 25}});
    EXPECT_EQ(dialog->lbTitle().Text(), std::string_view("Hash Value"));
    EXPECT_EQ(dialog->btnOk().Caption(), std::string_view("OK"));
    EXPECT_TRUE(dialog->btnOk().Default());
    dialog->Close();
}

TEST_F(DialogTest, HashDialogShowsTheValueCentredSelectableNotEditable) {
    // A 128-character value is long enough to need wrapping, unlike the 32-character one before
    // it.
    const std::string sha512(128, 'a');
    const std::string values[] = {"900150983cd24fb0d6963f7d28e17f72", sha512};
    for (const std::string& value : values) {
        bool answered = false;
        // ShowModalWithin calls this answerer with the dialog while it is showing, and the test
        // acts on it there as a user would.
        platform::ScopedModalAnswerers seam({.window = [&](platform::Window& w) {
            auto& dialog = dynamic_cast<WindowShowHash&>(w);
            ExpectFixedSize(dialog);
            QTextEdit* edit = EditOf(dialog);
            ASSERT_TRUE(edit);
            // Exactly this value, though a dialog before showed another one.
            EXPECT_EQ(edit->toPlainText().toStdString(), value);
            // Only the horizontal bits are compared, so vertical alignment flags cannot fail the
            // check.
            EXPECT_EQ(edit->document()->firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                      Qt::AlignHCenter);
            // Fixed width: narrow and wide letters take the same room.
            const QFontMetrics metrics(edit->font());
            // Equal advances for a narrow and a wide letter show that the font is fixed-width.
            EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char('i')), metrics.horizontalAdvance(QLatin1Char('W')));
            // Long values wrap inside the area: no sideways scrolling.
            EXPECT_EQ(edit->horizontalScrollBar()->maximum(), 0);

            edit->setFocus();
            // Typing and Delete must leave the text unchanged, which shows the area is read-only.
            QTest::keyClicks(edit, "typed");
            QTest::keyClick(edit, Qt::Key_Delete);
            EXPECT_EQ(edit->toPlainText().toStdString(), value);

            // Select-all followed by copy putting the whole value on the clipboard shows the text
            // is selectable.
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
            EXPECT_EQ(QApplication::clipboard()->text().toStdString(), value);

            // A click on OK must close the dialog from inside the answerer.
            QTest::mouseClick(dialog.btnOk().Widget(), Qt::LeftButton);
            EXPECT_TRUE(dialog.IsClosed());
            answered = true;
        }});
        platform::ImplicitInstance<WindowShowHash>()->ShowModalWithin(*parent, String::FromUtf8(value));
        // Checks that the answerer ran at all; otherwise its expectations would pass unnoticed.
        EXPECT_TRUE(answered);
    }
}

TEST_F(DialogTest, EscapeAndTheCloseBoxCloseBothDialogs) {
    platform::Application app;
    // The About box shows version data, so an Application must carry it.
    // AboutBoxShowsTheVersionAndIsBuiltFresh shows 1, 2, 0 coming out as "Version 1.2.0".
    app._x_SetVersionData(1, 2, 0, 87, 3, String(), String(), String());
    for (int way : {0, 1}) {
        auto close = [way](platform::Window& w) {
            // The window is made active first, so the Escape key reaches it.
            QApplication::setActiveWindow(w.Widget());
            if (way == 0)
                QTest::keyClick(w.Widget(), Qt::Key_Escape);
            else
                w.Widget()->close();
            EXPECT_TRUE(w.IsClosed()) << (way == 0 ? "Esc" : "close box");
        };
        // One answerer serves both dialogs, so each is closed the same way in each round.
        platform::ScopedModalAnswerers seam({.window = close});
        platform::ImplicitInstance<WindowShowHash>()->ShowModalWithin(*parent, String::FromUtf8("00"));
        platform::ImplicitInstance<WindowAbout>()->ShowModalWithin(*parent);
    }
}

TEST_F(DialogTest, HashValueGroundFollowsADarkScheme) {
    for (bool isDark : {false, true}) {
        std::optional<test::ScopedDarkPalette> dark;
        // The dark palette is installed only in the dark round, and it is removed again when the
        // optional goes out of scope at the end of the round.
        if (isDark)
            dark.emplace();
        ASSERT_EQ(platform::IsDarkMode(), isDark);
        platform::ScopedModalAnswerers seam({.window = [&](platform::Window& w) {
            auto& area = dynamic_cast<WindowShowHash&>(w).tbHashValue();
            // In a dark scheme the ground follows the platform fill colour; otherwise it is a
            // fixed light colour.
            const platform::Color expected = isDark ? platform::FillColor() : platform::Color::RGB(0xFF, 0xFE, 0xFE);
            EXPECT_EQ(area.BackgroundColor(), expected);
        }});
        platform::ImplicitInstance<WindowShowHash>()->ShowModalWithin(*parent, String::FromUtf8("00"));
    }
}

// ------------------------------------------------------------- about box

TEST_F(DialogTest, AboutBoxShowsTheVersionAndIsBuiltFresh) {
    platform::Application app;
    app._x_SetVersionData(1, 2, 0, 87, 3, String::FromUtf8("notice"), String(), String::FromUtf8("info"));

    auto first = platform::ImplicitInstance<WindowAbout>();
    // Until it has been shown, ImplicitInstance keeps handing out the same About window.
    EXPECT_EQ(first, platform::ImplicitInstance<WindowAbout>());
    EXPECT_EQ(first->Width(), 416);
    EXPECT_EQ(first->Height(), 260);
    EXPECT_EQ(first->Title(), std::string_view("About"));
    ExpectFixedDialogFrame(*first);
    ExpectBounds(*first, {{"ImageWell1", 29, 25, 68, 68},
                          {"PushButton1", 168, 215, 80, 24},
                          {"Label1", 130, 20, 137, 36},
                          {"Label2", 130, 58, 266, 43},
                          {"lbAppVersion", 130, 99, 249, 20},
                          {"lbInfo", 30, 130, 360, 80}});
    EXPECT_EQ(first->lbAppVersion().Text(), std::string_view("Version"));
    EXPECT_TRUE(first->ImageWell1().Image()) << "logo.png beside the test";
    EXPECT_EQ(first->Label1().FontSize(), 20);
    // The version line uses a smaller font than the info text.
    EXPECT_LT(first->lbAppVersion().Widget()->font().pointSizeF(), first->lbInfo().Widget()->font().pointSizeF());

    for (int showing = 0; showing < 2; ++showing) {
        auto about = platform::ImplicitInstance<WindowAbout>();
        if (showing == 1) {
            // After a showing has closed, ImplicitInstance builds a new window, so the box is
            // built fresh each time.
            EXPECT_NE(about, first);
        }
        bool answered = false;
        platform::ScopedModalAnswerers seam({.window = [&](platform::Window& w) {
            auto& box = dynamic_cast<WindowAbout&>(w);
            ExpectFixedSize(box);
            // The version label shows the first three numbers set on the Application.
            EXPECT_EQ(box.lbAppVersion().Text(), std::string_view("Version 1.2.0"));
            QTest::mouseClick(box.PushButton1().Widget(), Qt::LeftButton);
            EXPECT_TRUE(box.IsClosed());
            answered = true;
        }});
        about->ShowModalWithin(*parent);
        EXPECT_TRUE(answered);
    }
}

} // namespace
} // namespace tarnex
