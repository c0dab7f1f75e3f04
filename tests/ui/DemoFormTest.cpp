// The demonstration form, built from streams and used as a person would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "ui/DemoForm.h"

using namespace platform;

TEST(DemoForm, BuildsFromStreamsAndRespondsToTheUser) {
    Runtime::Ensure();
    auto demo = ImplicitInstance<uitest::DemoWindow>();
    DoEvents(); // opens
    ASSERT_TRUE(demo->IsOpened());
    EXPECT_EQ(demo->Title().View(), "Tarnex demo");
    EXPECT_EQ(demo->Toolbar11().Count(), 6u);
    EXPECT_EQ(demo->lbCount().Text().View(), "49 bytes");

    demo->taNotes().Widget()->setFocus();
    demo->taNotes().SelectAll();
    QTest::keyClicks(demo->taNotes().Widget()->focusProxy(), "x");
    EXPECT_EQ(demo->lbCount().Text().View(), "1 byte");

    QTest::mouseClick(demo->btnClear().Widget(), Qt::LeftButton);
    EXPECT_EQ(demo->lbCount().Text().View(), "0 bytes");

    // The button keeps its distance from the bottom-right corner.
    const auto right = demo->Width() - demo->btnClear().Left();
    demo->Widget()->resize(demo->Widget()->width() + 80, demo->Widget()->height() + 40);
    DoEvents();
    EXPECT_EQ(demo->Width() - demo->btnClear().Left(), right);
    EXPECT_EQ(demo->taNotes().Width(), demo->Width() - 1);
    demo->Close();
}
