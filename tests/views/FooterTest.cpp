// The status footer as the main window places it (632 wide): texts set by
// its instance stream, the byte-count wording, the encoding menu, the grip,
// and the right-locked controls following the right edge.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPainter>

#include <string>
#include <vector>

#include "commands/Pictures.h"
#include "layout/Streams.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Picture.h"
#include "views/ContainerFooter.h"
#include "views/GuiDriver.h"

namespace tarnex {
namespace {

using platform::Label;
using platform::String;
using test::ControlOf;
using test::HostWindow;

// Copies the bytes that View() exposes into a std::string, so gtest can compare them with literals
// and print them on failure.
std::string Bytes(const String& s) { return std::string(s.View()); }

// Each test gets its own host window, 632 wide, holding one footer built from the main window's
// stored stream, and records every encoding name the footer reports through TextEncodingChanged.
class FooterTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = HostWindow::Open(632, 400, [this](HostWindow& w) {
            auto& f = w.CreateControl<ContainerFooter>("ContainerFooter1",
                                                       layout::streams::WindowMain::ContainerFooter1.view());
            // attachHandler is read when the controls are created, so a test that wants no handler
            // must clear it and build the window again, as
            // EncodingChoiceWithoutHandlerStillSetsTheLabel does.
            if (attachHandler)
                f.TextEncodingChanged.Attach(
                    [this](ContainerFooter&, const String& name) { chosen.push_back(Bytes(name)); });
        });
        // The footer is owned by the window; this pointer is valid only until TearDown closes it.
        footer = &window->ControlAs<ContainerFooter>("ContainerFooter1");
    }
    void TearDown() override { window->Close(); }

    Label& Status() const { return ControlOf<Label>(*footer, "lbStatusText"); }

    // Right-clicks the encoding label and picks the entry with exactly that text; an entry that
    // matches nothing closes the menu without a choice.
    test::PopupChoice PickEncoding(const char* entry) {
        return test::ChooseFromPopup([&] { test::RightClick(footer->lbEncoding().Widget()); },
                                     QString::fromUtf8(entry));
    }

    bool attachHandler = true;
    std::shared_ptr<HostWindow> window;
    ContainerFooter* footer = nullptr;
    std::vector<std::string> chosen;
};

// After creation the status and encoding texts read empty, while the byte label already reads "0
// bytes".
TEST_F(FooterTest, InstanceStreamEmptiesTheDesignedTexts) {
    EXPECT_EQ(Bytes(footer->StatusText()), "");
    EXPECT_EQ(Bytes(footer->EncodingText()), "");
    EXPECT_EQ(Bytes(footer->lbBytes().Text()), "0 bytes");
    footer->StatusText(String::FromUtf8("Data successfully encoded."));
    EXPECT_EQ(Bytes(footer->StatusText()), "Data successfully encoded.");
}

TEST_F(FooterTest, StatusTooLongForItsWidthEndsInAnEllipsisAndIsReadWhole) {
    auto* shown = static_cast<QLabel*>(Status().Widget());
    const std::string welcome = "Welcome. Enter text or click 'Open...' to encode to or decode shown data.";
    const std::string failure = "Decoding failed: character '%' at position 5 is not followed by two hexadecimal "
                                "digits, so nothing was changed.";
    struct Case {
        std::string text;
        double fontScale;
        bool cut;
    };
    // Three cases: the welcome text fits at the normal size; the failure text is too long at the
    // normal size; and the welcome text no longer fits once the font is 1.6 times the application
    // size. The font is set anew in each case, so no case inherits the previous scale.
    for (const Case& c : {Case{welcome, 1.0, false}, Case{failure, 1.0, true}, Case{welcome, 1.6, true}}) {
        QFont font = shown->font();
        font.setPointSizeF(QApplication::font().pointSizeF() * c.fontScale);
        shown->setFont(font);
        footer->StatusText(String::FromUtf8(c.text));
        const QString whole = QString::fromStdString(c.text);
        // A cut text must end in U+2026 and fit inside the label's contents rectangle. Once the
        // ellipsis is chopped it must be a prefix of the whole text. StatusText() and the
        // accessible name still give the whole text.
        if (c.cut) {
            EXPECT_TRUE(shown->text().endsWith(QChar(0x2026))) << shown->text().toStdString();
            EXPECT_LE(QFontMetrics(shown->font()).horizontalAdvance(shown->text()), shown->contentsRect().width());
            EXPECT_TRUE(whole.startsWith(shown->text().chopped(1)));
        } else {
            EXPECT_EQ(shown->text(), whole);
        }
        EXPECT_EQ(Bytes(footer->StatusText()), c.text);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(shown)->text(QAccessible::Name), whole);
    }
}

TEST_F(FooterTest, ByteCountWording) {
    const QString group = QLocale().groupSeparator();
    // Below 1024 the count is shown in bytes, with "byte" for exactly 1. From 1024 on it is shown
    // in Kb: 1048576 / 1024 = 1024, written with the locale's group separator, so with a comma it
    // reads "1,024 Kb".
    const std::vector<std::pair<std::int64_t, QString>> cases = {
        {0, "0 bytes"},   {1, "1 byte"},  {2, "2 bytes"},     {1023, "1023 bytes"},
        {1024, "1 Kb"},   {10240, "10 Kb"}, {1048576, "1" + group + "024 Kb"},
    };
    for (const auto& [n, text] : cases) {
        footer->BufferBytes(n);
        EXPECT_EQ(footer->lbBytes().Text().ToQString(), text) << n;
    }
}

TEST_F(FooterTest, PlacedNarrowerThanDesignedTheRightHandControlsMoveLeft) {
    struct Expected {
        const char* name;
        std::int64_t left, width;
    };
    // Designed 684 wide, placed 632: 52 pixels to the left; the status text gives up the width.
    const Expected expected[] = {{"lbStatusText", 9, 445}, {"lbBytes", 528, 81}, {"cnGripImage", 610, 23},
                                 {"Separator1", 519, 9},   {"Separator2", 460, 9}, {"lbEncoding", 466, 56}};
    // shift is the width added beyond 632. Every control but the status text moves right by it,
    // and the status text widens by it: at 732 wide, lbBytes moves from 528 to 628 and the status
    // text grows from 445 to 545.
    auto check = [&](std::int64_t shift) {
        for (const Expected& e : expected) {
            auto& control = ControlOf<platform::RectControl>(*footer, e.name);
            const bool stretches = std::string(e.name) == "lbStatusText";
            EXPECT_EQ(control.Left(), e.left + (stretches ? 0 : shift)) << e.name;
            EXPECT_EQ(control.Width(), e.width + (stretches ? shift : 0)) << e.name;
            EXPECT_EQ(control.Top(), 0) << e.name;
        }
    };
    EXPECT_EQ(footer->Width(), 632);
    check(0);
    window->Width(732);
    EXPECT_EQ(footer->Width(), 732);
    check(100);
}

// The label starts as "UTF32", which is not among the menu's entries, so the "Ansi" that follows
// can only come from the choice.
TEST_F(FooterTest, EncodingMenuOffersFourNamesAndReportsTheChoice) {
    footer->EncodingText(String::FromUtf8("UTF32"));
    const auto popup = PickEncoding("Ansi");
    ASSERT_TRUE(popup.shown);
    EXPECT_EQ(popup.entries, QStringList({"UTF8", "UTF16", "ASCII", "Ansi"}));
    EXPECT_EQ(Bytes(footer->EncodingText()), "Ansi");
    EXPECT_EQ(chosen, std::vector<std::string>{"Ansi"});

    // Closing the menu without a choice changes nothing.
    PickEncoding("");
    EXPECT_EQ(Bytes(footer->EncodingText()), "Ansi");
    EXPECT_EQ(chosen.size(), 1u);
}

// Rebuilds the fixture with no TextEncodingChanged handler. Called directly, the menu action
// handler must still return true and set the label; TearDown then closes the rebuilt window.
TEST_F(FooterTest, EncodingChoiceWithoutHandlerStillSetsTheLabel) {
    window->Close();
    attachHandler = false;
    SetUp();
    platform::MenuItem utf16(std::string_view("UTF16"));
    EXPECT_TRUE(footer->lbEncoding_ContextualMenuAction(footer->lbEncoding(), utf16));
    EXPECT_EQ(Bytes(footer->EncodingText()), "UTF16");
}

TEST_F(FooterTest, GripPictureSitsInTheBottomRightCorner) {
    auto grip = picSizeGrip();
    ASSERT_TRUE(grip) << "size_grip.png beside the test";
    // The canvas has the grip control's 23 by 23 size and is cleared to transparent, so any pixel
    // the paint handler leaves alone reads as qRgba(0, 0, 0, 0).
    QImage canvas(23, 23, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        platform::Graphics g(painter, 23, 23);
        footer->cnGripImage_Paint(footer->cnGripImage(), g, {});
    }
    const QImage picture = grip->Image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The picture is drawn flush with the bottom right corner: 23 - 16 = 7 for both offsets.
    const int x0 = int(23 - grip->Width()), y0 = int(23 - grip->Height());
    EXPECT_EQ(x0, 7); // the 16 by 16 grip
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 23; ++x) {
            // Every pixel is compared. Inside the grip it must equal the picture's pixel after
            // conversion to the same format; outside it must stay transparent.
            const bool inside = x >= x0 && y >= y0;
            const QRgb want = inside ? picture.pixel(x - x0, y - y0) : qRgba(0, 0, 0, 0);
            ASSERT_EQ(canvas.pixel(x, y), want) << x << "," << y;
        }
}

} // namespace
} // namespace tarnex
