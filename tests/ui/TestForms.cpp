/*
 * Supplies the streams and build steps for the test forms. Each stream is a compile-time sequence
 * of typed entries. A form's _Layout applies its own stream, and its _CreateControls0 creates its
 * controls in order from their streams. A handler is attached right after the control it listens
 * to is created, so setters run by that control's stream fire events that no handler sees yet.
 * BrokenWindow reuses btnOk's stream and then builds a label whose stream cannot be read.
 */
#include "ui/TestForms.h"

namespace uitest {

namespace {
// The view as designed, 684 wide; placing it 632 wide through kStatusView1 is what shifts its
// right-locked labels by 52.
constexpr auto kStatusViewOwn = L::Stream(L::Int("Width", 684), L::Int("Height", 23), L::Str("InitialParent", ""),
                                          L::Int("Left", 0), L::Int("Top", 0), L::Bool("LockLeft", true),
                                          L::Bool("LockTop", true), L::Bool("LockRight", true),
                                          L::Bool("LockBottom", true), L::Bool("Visible", true),
                                          L::Bool("Transparent", true));
// Locked on all four sides, so it stretches with the view: 497 as designed, 497 - 52 = 445 once
// the view is placed 52 narrower.
constexpr auto kLbStatusText = L::Stream(L::Str("Name", "lbStatusText"), L::Int("Index", -2147483648LL),
                                         L::Int("Left", 9), L::Int("Top", 0), L::Int("Width", 497),
                                         L::Int("Height", 23), L::Bool("LockLeft", true), L::Bool("LockTop", true),
                                         L::Bool("LockRight", true), L::Bool("LockBottom", true),
                                         L::Str("Text", "Welcome"), L::Str("FontName", "System"),
                                         L::Single("FontSize", 0));
// Locked right but not left: in a view 52 narrower its Left becomes 580 - 52 = 528 while its width
// stays 81.
constexpr auto kLbBytes = L::Stream(L::Str("Name", "lbBytes"), L::Int("Left", 580), L::Int("Top", 0),
                                    L::Int("Width", 81), L::Int("Height", 22), L::Bool("LockLeft", false),
                                    L::Bool("LockTop", true), L::Bool("LockRight", true),
                                    L::Bool("LockBottom", true), L::Str("Text", "0 bytes"),
                                    L::EnumInt("TextAlignment", 2));

constexpr auto kTestWindow = L::Stream(
    L::Int("Width", 632), L::Int("Height", 400), L::Int("MinimumWidth", 400), L::Int("MinimumHeight", 300),
    L::Int("MaximumWidth", 32000), L::Int("MaximumHeight", 32000), L::EnumInt("Type", 0), L::Str("Title", "Test"),
    L::Bool("HasCloseButton", true), L::Bool("Resizeable", true), L::Bool("Composite", false),
    L::Int("MacProcID", 0), L::Bool("FullScreen", false), L::EnumInt("DefaultLocation", 2),
    L::Bool("Visible", true), L::Bool("HasBackgroundColor", false), L::Color("BackgroundColor", 0xF5F6F7));
// Placed 632 wide at the bottom, locked left, right and bottom.
constexpr auto kStatusView1 = L::Stream(
    L::Int("Width", 632), L::Int("Height", 23), L::Str("InitialParent", ""), L::Int("Left", 0), L::Int("Top", 377),
    L::Bool("LockLeft", true), L::Bool("LockTop", false), L::Bool("LockRight", true), L::Bool("LockBottom", true),
    L::Bool("Visible", true), L::Str("StatusText", ""));
constexpr auto kBtnOk = L::Stream(L::Str("Name", "btnOk"), L::Int("Left", 20), L::Int("Top", 20),
                                  L::Int("Width", 80), L::Int("Height", 24), L::Bool("LockLeft", true),
                                  L::Bool("LockTop", true), L::Str("Caption", "OK"), L::Bool("Default", true));
// Transparent appears twice; the reader accepts the repeat, and the later true is the value that
// stays.
constexpr auto kCnGrip = L::Stream(L::Str("Name", "cnGrip"), L::Int("Left", 600), L::Int("Top", 300),
                                   L::Int("Width", 23), L::Int("Height", 23), L::Bool("Transparent", false),
                                   L::Bool("DoubleBuffer", false), L::Bool("Transparent", true));
// Wobble is written through the unchecked form because no label property has that name; the reader
// stops at it, 27 bytes in, and the window's build ends there.
constexpr auto kBadLabel = L::Stream(L::Str("Name", "lbBad"), L::Int("Left", 1),
                                     L::unchecked::Bool("Wobble", true));
} // namespace

void StatusView::_Layout() { ApplyOwnStream("StatusView", kStatusViewOwn.view()); }

void StatusView::_CreateControls0() {
    CreateControl<platform::Label>("lbStatusText", kLbStatusText.view());
    CreateControl<platform::Label>("lbBytes", kLbBytes.view());
}

void TestWindow::_Layout() { ApplyOwnStream("TestWindow", kTestWindow.view()); }

void TestWindow::_CreateControls0() {
    CreateControl<StatusView>("StatusView1", kStatusView1.view());
    // Attached only after StatusView1 exists, so the empty StatusText its instance stream set has
    // already raised StatusChanged unseen, and statusChanges starts at 0.
    StatusView1().StatusChanged.Attach(this, &TestWindow::StatusView1_StatusChanged);
    CreateControl<platform::PushButton>("btnOk", kBtnOk.view());
    btnOk().Action.Attach(this, &TestWindow::btnOk_Action);
    CreateControl<platform::Canvas>("cnGrip", kCnGrip.view());
}

// btnOk builds first and succeeds; lbBad's stream then throws, so the window never becomes the
// open instance.
void BrokenWindow::_CreateControls0() {
    CreateControl<platform::PushButton>("btnOk", kBtnOk.view());
    CreateControl<platform::Label>("lbBad", kBadLabel.view());
}

} // namespace uitest
