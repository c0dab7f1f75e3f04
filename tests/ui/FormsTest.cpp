// Building windows and views from streams: order, look-ups, property tables,
// implicit instances, anchoring, events and the unhandled-exception report.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPalette>
#include <QTest>
#include <QToolBar>

#include "platform/data/DebugLog.h"
#include "ui/TestForms.h"

using namespace platform;
using uitest::TestWindow;

namespace {

class Forms : public ::testing::Test {
protected:
    void SetUp() override { Runtime::Ensure(); }
    void TearDown() override {
        if (auto open = RuntimeGetImplicitWindow<TestWindow>())
            open->Close();
        DoEvents();
    }
};

// A control that a test can build alone, placed on a bare window.
class Bench : public Window {
public:
    template <class T>
    T& Make(const char* name, std::string_view stream) { return CreateControl<T>(name, stream); }
};

} // namespace

TEST_F(Forms, WorkedExampleStreamBuildsTheToolbar) {
    const std::string bytes = std::string("Name \x09\x00\x00\x00Toolbar11", 18) +
                              std::string("Index \x00\x00\x00\x80\xFF\xFF\xFF\xFF", 14) +
                              std::string("Visible \x01", 9) + std::string("Enabled \x01", 9) +
                              std::string("InitialParent \x00\x00\x00\x00", 18) +
                              std::string("TabPanelIndex \x00\x00\x00\x00\x00\x00\x00\x00", 22);
    auto window = std::make_shared<Bench>();
    Toolbar& toolbar = window->Make<Toolbar>("Toolbar11", bytes);
    EXPECT_EQ(toolbar.Name(), "Toolbar11");
    EXPECT_EQ(toolbar.Index(), -2147483648LL);
    EXPECT_TRUE(toolbar.Visible());
    EXPECT_TRUE(toolbar.Enabled());
    // The window placed it as its toolbar, not inside the content area.
    EXPECT_EQ(toolbar.Widget()->parentWidget(), window->Widget());
}

TEST_F(Forms, StreamsMatchNamesWithoutCaseAndTakeEveryLayout) {
    namespace L = tarnex::layout;
    auto window = std::make_shared<Bench>();

    Label& empty = window->Make<Label>("lbEmpty", "");
    EXPECT_EQ(empty.Name(), "lbEmpty");
    EXPECT_FALSE(empty.Multiline());

    constexpr auto label = L::Stream(L::Bool("Multiline", true), L::unchecked::Str("tEXT", "two\r\nlines"),
                                     L::Color("TextColor", 0x606060), L::Int("Index", -2147483648LL));
    Label& lb = window->Make<Label>("lbText", label.view());
    EXPECT_TRUE(lb.Multiline());
    EXPECT_EQ(lb.Text().View(), "two\r\nlines");
    EXPECT_EQ(static_cast<QLabel*>(lb.Widget())->text(), QStringLiteral("two\nlines"));
    EXPECT_EQ(lb.TextColor(), Color::RGB(0x60, 0x60, 0x60));
    EXPECT_EQ(lb.Index(), -2147483648LL);

    // Transparent twice, the second true: accepted, and the last value stays.
    constexpr auto canvas = L::Stream(L::Bool("Transparent", false), L::Bool("DoubleBuffer", false),
                                      L::Bool("Transparent", true));
    EXPECT_TRUE(window->Make<Canvas>("cn", canvas.view()).Transparent());

    constexpr auto area = L::Stream(L::Color("BackgroundColor", 0xFFFEFE), L::Double("LineSpacing", 1.1),
                                    L::Single("FontSize", 14), L::Str("FontName", "Consolas"));
    TextArea& ta = window->Make<TextArea>("ta", area.view());
    EXPECT_EQ(std::string(area.view().substr(16, 4)), std::string("\xFE\xFE\xFF\x00", 4));
    EXPECT_EQ(ta.BackgroundColor(), Color::RGB(0xFF, 0xFE, 0xFE));
    EXPECT_TRUE(ta.BackgroundColor().IsOpaque());
    EXPECT_EQ(ta.FontSize(), 14.0);
    // "Consolas" falls back to a fixed-width face where the system lacks it.
    const QFontMetrics metrics(ta.Widget()->font());
    EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("iiiii")), metrics.horizontalAdvance(QStringLiteral("WWWWW")));

    // A window stream spells "MacProcID"; the property is MacProcId.
    constexpr auto own = L::Stream(L::Int("MacProcID", 0), L::Str("Title", "Bench"));
    RuntimeMassPropertySetter(*window, "Bench", own.view());
    EXPECT_EQ(window->Title().View(), "Bench");
}

TEST_F(Forms, FaultyStreamEndsTheBuildAndNamesItsPlace) {
    try {
        ImplicitInstance<uitest::BrokenWindow>();
        FAIL() << "the build went on";
    } catch (const PropertyStreamException& e) {
        EXPECT_EQ(e.Error().stream, "lbBad");
        EXPECT_EQ(e.Error().offset, 27u); // "Name " + 4 + 5, then "Left " + 8
        EXPECT_NE(std::string(e.what()).find("Wobble"), std::string::npos);
    }
    // Nothing half-built became the open instance.
    EXPECT_EQ(RuntimeGetImplicitWindow<uitest::BrokenWindow>(), nullptr);
}

TEST_F(Forms, AccessorsCheckTheKind) {
    auto window = ImplicitInstance<TestWindow>();
    EXPECT_THROW(window->Lookup<Label>("btnOk"), TypeMismatchException);
    EXPECT_THROW(window->Lookup<Label>("nothing"), NilObjectException);
    EXPECT_NO_THROW(window->Lookup<RectControl>("btnOk"));
}

TEST_F(Forms, InstanceStreamRunsTheViewsSettersBeforeHandlersAreAttached) {
    auto window = ImplicitInstance<TestWindow>();
    uitest::StatusView& view = window->StatusView1();
    // The placed view's controls existed when its instance stream emptied the status.
    EXPECT_EQ(view.StatusText().View(), "");
    // Its own event fired during the instance stream, before the window's handler was attached.
    EXPECT_EQ(window->statusChanges, 0);
    view.StatusText(String::FromUtf8("Ready"));
    EXPECT_EQ(window->statusChanges, 1);
}

TEST_F(Forms, ImplicitInstanceIsSharedWhileOpenAndRebuiltAfterClose) {
    auto first = ImplicitInstance<TestWindow>();
    EXPECT_EQ(ImplicitInstance<TestWindow>(), first);
    first->btnOk().Caption("Changed");

    first->btnOk().Push(); // its handler closes the window
    EXPECT_TRUE(first->IsClosed());
    auto second = ImplicitInstance<TestWindow>();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->btnOk().Caption().View(), "OK");
}

TEST_F(Forms, WindowOpensOnTheEventLoopWithItsOpenEvents) {
    auto window = ImplicitInstance<TestWindow>();
    EXPECT_FALSE(window->IsOpened());
    DoEvents();
    EXPECT_TRUE(window->IsOpened());
    EXPECT_TRUE(window->Widget()->isVisible());
    EXPECT_EQ(window->opened, 1);
    EXPECT_EQ(window->StatusView1().opened, 1);
    EXPECT_EQ(window->Width(), 632);
    EXPECT_EQ(window->Height(), 400);
}

TEST_F(Forms, LockedControlsFollowTheirParentsSize) {
    auto window = ImplicitInstance<TestWindow>();
    uitest::StatusView& view = window->StatusView1();
    // Designed 684 wide, placed 632: right-locked controls keep their distance from the right edge.
    EXPECT_EQ(view.Width(), 632);
    EXPECT_EQ(view.lbBytes().Left(), 580 - 52);
    EXPECT_EQ(view.lbBytes().Width(), 81);
    EXPECT_EQ(view.lbStatusText().Left(), 9);
    EXPECT_EQ(view.lbStatusText().Width(), 497 - 52);

    // The user makes the window 100 wider and 50 taller.
    window->Show();
    QWidget* top = window->Widget();
    top->resize(top->width() + 100, top->height() + 50);
    DoEvents();
    EXPECT_EQ(window->Width(), 732);
    EXPECT_EQ(window->Height(), 450);
    EXPECT_EQ(view.Width(), 732);          // locked left and right: stretches
    EXPECT_EQ(view.Top(), 377 + 50);        // locked bottom, not top: moves
    EXPECT_EQ(view.Height(), 23);
    EXPECT_EQ(view.lbBytes().Left(), 628);  // moves with the view's right edge
    EXPECT_EQ(view.lbStatusText().Width(), 545);
    EXPECT_EQ(window->btnOk().Left(), 20);   // locked left and top: stays
    EXPECT_EQ(window->cnGrip().Left(), 600); // not locked right: keeps its left

    // Squeezed to almost nothing and grown again, every control is back in its place.
    view.Width(5);
    EXPECT_EQ(view.lbStatusText().Width(), 0);
    view.Width(732);
    EXPECT_EQ(view.lbStatusText().Width(), 545);
    EXPECT_EQ(view.lbBytes().Left(), 628);
}

TEST_F(Forms, EventWithoutHandlerIsANoOp) {
    auto window = std::make_shared<Bench>();
    PushButton& button = window->Make<PushButton>("btn", "");
    button.Push();
    Label& label = window->Make<Label>("lb", "");
    MenuItem base;
    EXPECT_FALSE(label.ConstructContextualMenu.Raise(label, base, 0, 0));
    EXPECT_EQ(base.Count(), 0u);
}

TEST_F(Forms, ExceptionInAHandlerIsReportedAndTheLoopGoesOn) {
    auto window = std::make_shared<Bench>();
    PushButton& button = window->Make<PushButton>("btnBoom", "");
    int clicks = 0;
    button.Action.Attach([&](PushButton&) {
        ++clicks;
        if (clicks == 1)
            throw std::runtime_error("the disk is on fire");
    });
    std::vector<std::string> reports;
    ScopedModalAnswerers answers({.message = [&](const MessageDialog& box) {
        reports.push_back(box.Explanation.ToUtf8());
        return MessageAnswer::ActionButton;
    }});
    DebugLogCapture log;

    window->Show();
    QTest::mouseClick(button.Widget(), Qt::LeftButton);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("std::runtime_error"), std::string::npos);
    EXPECT_NE(reports[0].find("the disk is on fire"), std::string::npos);
    EXPECT_NE(reports[0].find("btnBoom"), std::string::npos);
    ASSERT_FALSE(log.Lines().isEmpty());
    EXPECT_TRUE(log.Lines().last().contains(QLatin1String("the disk is on fire")));

    // The program goes on: the next click is handled normally.
    QTest::mouseClick(button.Widget(), Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(Forms, ModalWindowIsAnsweredThroughTheSeam) {
    auto parent = std::make_shared<Bench>();
    parent->Show();
    auto dialog = ImplicitInstance<TestWindow>();
    dialog->Left(208); // the caller places the dialog before showing it
    dialog->Top(140);
    bool sawOpen = false;
    QPoint shownAt;
    ScopedModalAnswerers answers({.window = [&](Window& w) {
        sawOpen = w.IsOpened() && w.Widget()->isVisible() && w.Widget()->isModal();
        shownAt = QPoint(int(w.Left()), int(w.Top()));
        static_cast<TestWindow&>(w).btnOk().Push();
    }});
    dialog->ShowModalWithin(*parent);
    EXPECT_TRUE(sawOpen);
    EXPECT_EQ(shownAt, QPoint(208, 140));
    EXPECT_TRUE(dialog->IsClosed());
    EXPECT_EQ(dialog->opened, 1);
    EXPECT_NE(ImplicitInstance<TestWindow>(), dialog);
}

TEST_F(Forms, DefaultWindowThatFailsToBuildIsReportedAndTheRunEnds) {
    int argc = 1;
    char name[] = "tarnex";
    char* argv[] = {name, nullptr};
    Runtime runtime(argc, argv);
    std::vector<std::string> reports;
    ScopedModalAnswerers answers({.message = [&](const MessageDialog& box) {
        reports.push_back(box.Explanation.ToUtf8());
        return MessageAnswer::ActionButton;
    }});
    EXPECT_EQ(runtime.Run([] { ImplicitInstance<uitest::BrokenWindow>(); }), 1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("Wobble"), std::string::npos);
}
