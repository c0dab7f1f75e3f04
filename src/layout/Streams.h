// The program's form descriptions: the thirty layout property streams and,
// per form, its controls in creation order with the events the owner handles.
//
// Streams are written as typed entries (StreamEncoder.h) in exactly the order
// in which the program stores them; entry order, name spelling ("Multiline",
// "MacProcID") and the canvas's repeated "Transparent" are part of the data.
// Colours are 0xRRGGBB, opaque.
//
// Layout per form class F:
//   streams::F::Own            the window's or view's own stream
//   streams::F::<control>      each control's stream (for a placed view: its
//                              instance stream)
//   kFForm                     FormDescription tying them together
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "layout/StreamEncoder.h"
#include "tarnex/Version.h"

namespace tarnex::layout {

using StreamBytes = std::span<const std::uint8_t>;

// A stream's bytes as the property reader takes them.
inline std::string_view AsChars(StreamBytes bytes) {
    // Views the same bytes as characters without copying them. The span must outlive the view,
    // which holds for the inline constexpr streams below.
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// One control a form creates: its key, its kind, the stream its properties are read from, and the
// events to hook up.
struct ControlDescription {
    std::string_view name;  // unique within the owner; the control table key
    std::string_view kind;  // "Label", "TextArea", ..., "Toolbar1", or a view class
    // Points into one of the constant streams below, which convert to a span without a copy.
    StreamBytes stream;
    std::span<const std::string_view> events;  // events the owner handles, in hook-up order
    // Property that the form sets in code before the stream (a stream cannot
    // carry an object); empty when there is none.
    std::string_view objectProperty;
};

// One window or view class: its own stream plus its controls.
struct FormDescription {
    std::string_view name;  // the form class
    StreamBytes stream;     // its own stream
    std::span<const ControlDescription> controls;  // in creation order
};

namespace streams {

// The maker's two-line notice shown in the about box.
inline constexpr const auto& kMakerNotice = version::kMakerNoticeTwoLines;

// The binary-data view's fixed explanation (161 bytes).
inline constexpr char kBinaryDataExplanation[] =
    "\r\n\r\nCurrent data seems to be binary data \r\nand will not be displayed.\r\n\r\n"
    "But data has been loaded into internal \r\nbuffer and can be encoded or saved \r\nto a file.";
// The count leaves out the terminator, matching Str, which writes M - 1 bytes. Label1's Text entry
// therefore carries a length of 161, and any edit to the text needs this number updated.
static_assert(sizeof(kBinaryDataExplanation) - 1 == 161);

// Text of the about box's lbInfo label, which is multiline and 360 by 80.
inline constexpr char kAboutInfo[] =
    "Encode and decode any kind of data (text or binary) to and from base64 or hex. "
    "Calculate different hashes for the shown data. Please note, only text data will be shown in the editor "
    "window.";

// This is the lowest 32-bit integer. Int writes it as eight little-endian bytes: 00 00 00 80 FF FF
// FF FF.
inline constexpr std::int64_t kNoIndex = -2147483648LL;  // no control belongs to a control array

// ---------------------------------------------------------------- text view
namespace ContainerTextArea {

// The text view's own stream is 630 by 300, with all four locks off and Transparent on.
inline constexpr auto Own = Stream(
    Int("Width", 630), Int("Height", 300), Str("InitialParent", ""), Int("Left", 0), Int("Top", 0),
    Bool("LockLeft", false), Bool("LockTop", false), Bool("LockRight", false), Bool("LockBottom", false),
    Int("TabIndex", 0), Int("TabPanelIndex", 0), Bool("AllowAutoDeactivate", true), Bool("Enabled", true),
    Str("Tooltip", ""), Bool("AllowFocusRing", false), Bool("Visible", true), Color("BackgroundColor", 0xFFFFFF),
    Bool("HasBackgroundColor", false), Bool("AllowFocus", false), Bool("AllowTabs", true),
    Bool("EraseBackground", true), Bool("Transparent", true));

// The two areas differ only in name, left, width, tab order and the
// horizontal scroll bar (no wrap on TextArea1h, wrap on TextArea1nh).
template <std::size_t N>
constexpr auto TextAreaStream(const char (&name)[N], std::int64_t left, std::int64_t width, std::int64_t tabIndex,
                              bool horizontalScrollbar) {
    // Both areas start with Visible false and share Top 37, Height 170, the Consolas 14 font and
    // LineSpacing 1.1. The entry order here is stored data, so inserting or moving an entry
    // changes the bytes of both streams.
    return Stream(Str("Name", name), Int("Index", kNoIndex), Int("Left", left), Int("Top", 37), Int("Width", width),
                  Int("Height", 170), Bool("LockLeft", true), Bool("LockTop", true), Bool("LockRight", true),
                  Bool("LockBottom", true), Int("TabIndex", tabIndex), Int("TabPanelIndex", 0), Bool("TabStop", true),
                  Bool("AllowAutoDeactivate", true), Color("BackgroundColor", 0xFFFFFF), Bool("HasBorder", false),
                  Bool("Enabled", true), Str("Format", ""), Str("Tooltip", ""), Bool("HideSelection", true),
                  Double("LineHeight", 0.0), Double("LineSpacing", 1.1), Bool("Multiline", true),
                  Bool("HasHorizontalScrollbar", horizontalScrollbar), Bool("HasVerticalScrollbar", true),
                  Bool("AllowStyledText", false), Color("TextColor", 0x000000), Bool("Transparent", false),
                  Bool("AllowFocusRing", false), Bool("Visible", false), Bool("Bold", false), Bool("Italic", false),
                  Str("FontName", "Consolas"), Single("FontSize", 14.0f), Enum8("FontUnit", 0),
                  Bool("Underline", false), Str("Text", ""), Bool("AllowTabs", true), EnumInt("TextAlignment", 0),
                  Bool("AllowSpellChecking", false), Int("MaximumCharactersAllowed", 0), Str("ValidationMask", ""),
                  Bool("ReadOnly", false), EnumInt("UnicodeMode", 0), Str("InitialParent", ""));
}

// TextArea1h covers x 20 to 320 with tab index 2. TextArea1nh covers x 332 to 618 with tab index
// 3. Only the first has a horizontal scroll bar.
inline constexpr auto TextArea1h = TextAreaStream("TextArea1h", 20, 300, 2, true);
inline constexpr auto TextArea1nh = TextAreaStream("TextArea1nh", 332, 286, 3, false);

}  // namespace ContainerTextArea

// --------------------------------------------------------- binary-data view
namespace ContainerBinaryData {

// Unlike the text view, this view has all four locks on and Transparent off.
inline constexpr auto Own = Stream(
    Int("Width", 300), Int("Height", 250), Str("InitialParent", ""), Int("Left", 0), Int("Top", 0),
    Bool("LockLeft", true), Bool("LockTop", true), Bool("LockRight", true), Bool("LockBottom", true),
    Int("TabIndex", 0), Int("TabPanelIndex", 0), Bool("AllowAutoDeactivate", true), Bool("Enabled", true),
    Str("Tooltip", ""), Bool("AllowFocusRing", false), Bool("Visible", true), Color("BackgroundColor", 0xFFFFFF),
    Bool("HasBackgroundColor", false), Bool("AllowFocus", false), Bool("AllowTabs", true),
    Bool("EraseBackground", true), Bool("Transparent", false));

// Sits under Label1: Label1 spans y 0 to 147, and this label spans y 159 to 240. It is bold and
// has an empty Text.
inline constexpr auto lbAssumedFileType = Stream(
    Str("Name", "lbAssumedFileType"), Int("Index", kNoIndex), Int("Left", 0), Int("Top", 159), Int("Width", 300),
    Int("Height", 81), Bool("LockLeft", true), Bool("LockTop", true), Bool("LockRight", true),
    Bool("LockBottom", false), Int("TabIndex", 3), Int("TabPanelIndex", 0), Bool("TabStop", true),
    Bool("AllowAutoDeactivate", true), Bool("Enabled", true), Str("Tooltip", ""), Bool("Multiline", true),
    Bool("Selectable", false), EnumInt("TextAlignment", 2), Color("TextColor", 0x000000), Bool("Transparent", true),
    Str("Text", ""), Bool("Visible", true), Bool("Bold", true), Bool("Italic", false), Str("FontName", "System"),
    Bool("Underline", false), Single("FontSize", 0.0f), Enum8("FontUnit", 0), Str("InitialParent", ""));

// Its Text entry takes 4 + 1 + 4 + 161 = 170 bytes: the name, the blank, the length and the
// explanation.
inline constexpr auto Label1 = Stream(
    Str("Name", "Label1"), Int("Index", kNoIndex), Int("Left", 0), Int("Top", 0), Int("Width", 300),
    Int("Height", 147), Bool("LockLeft", true), Bool("LockTop", true), Bool("LockRight", true),
    Bool("LockBottom", false), Int("TabIndex", 4), Int("TabPanelIndex", 0), Bool("TabStop", true),
    Bool("AllowAutoDeactivate", true), Bool("Enabled", true), Str("Tooltip", ""), Bool("Multiline", true),
    Bool("Selectable", false), EnumInt("TextAlignment", 2), Color("TextColor", 0x000000), Bool("Transparent", true),
    Str("Text", kBinaryDataExplanation), Bool("Visible", true), Bool("Bold", false), Bool("Italic", false),
    Str("FontName", "System"), Bool("Underline", false), Single("FontSize", 0.0f), Enum8("FontUnit", 0),
    Str("InitialParent", ""));

}  // namespace ContainerBinaryData

// ------------------------------------------------------------ status footer
namespace ContainerFooter {

// The footer's own stream is 684 by 23. The main window places it at 632 wide through
// ContainerFooter1.
inline constexpr auto Own = Stream(
    Int("Width", 684), Int("Height", 23), Str("InitialParent", ""), Int("Left", 0), Int("Top", 0),
    Bool("LockLeft", true), Bool("LockTop", true), Bool("LockRight", true), Bool("LockBottom", true),
    Int("TabIndex", 0), Int("TabPanelIndex", 0), Bool("AllowAutoDeactivate", true), Bool("Enabled", true),
    Str("Tooltip", ""), Bool("AllowFocusRing", false), Bool("Visible", true), Color("BackgroundColor", 0xFFFFFF),
    Bool("HasBackgroundColor", false), Bool("AllowFocus", false), Bool("AllowTabs", true),
    Bool("EraseBackground", true), Bool("Transparent", true));

// The three labels share everything but geometry, locks, text, tooltip,
// alignment and transparency.
template <std::size_t N, std::size_t T, std::size_t X>
constexpr auto FooterLabelStream(const char (&name)[N], std::int64_t left, std::int64_t width, std::int64_t height,
                                 bool lockLeft, std::int64_t tabIndex, const char (&tooltip)[T],
                                 std::int64_t alignment, bool transparent, const char (&text)[X]) {
    // Top 0, TextColor 0x606060 and the System font are fixed for all three labels. The caller's
    // values fill the other slots in this fixed entry order.
    return Stream(Str("Name", name), Int("Index", kNoIndex), Int("Left", left), Int("Top", 0), Int("Width", width),
                  Int("Height", height), Bool("LockLeft", lockLeft), Bool("LockTop", true), Bool("LockRight", true),
                  Bool("LockBottom", true), Int("TabIndex", tabIndex), Int("TabPanelIndex", 0), Bool("TabStop", true),
                  Bool("AllowAutoDeactivate", true), Bool("Enabled", true), Str("Tooltip", tooltip),
                  Bool("Multiline", false), Bool("Selectable", false), EnumInt("TextAlignment", alignment),
                  Color("TextColor", 0x606060), Bool("Transparent", transparent), Str("Text", text),
                  Bool("Visible", true), Bool("Bold", false), Bool("Italic", false), Str("FontName", "System"),
                  Bool("Underline", false), Single("FontSize", 0.0f), Enum8("FontUnit", 0), Str("InitialParent", ""));
}

// From left to right the footer places lbStatusText at x 9, Separator2 at 512, lbEncoding at 518,
// Separator1 at 571, lbBytes at 580 and the grip canvas at 662. Only lbStatusText has LockLeft on.
inline constexpr auto lbStatusText = FooterLabelStream("lbStatusText", 9, 497, 23, true, 0, "", 0, true, "Welcome");
// The only footer label with a tooltip besides lbEncoding. Its height is 22, against 23 for
// lbStatusText.
inline constexpr auto lbBytes =
    FooterLabelStream("lbBytes", 580, 81, 22, false, 2, "Number of bytes in internal buffer.", 2, false, "0 bytes");
// Its tooltip mentions right-click; kContainerFooter hooks this label's ConstructContextualMenu
// and ContextualMenuAction events.
inline constexpr auto lbEncoding = FooterLabelStream("lbEncoding", 518, 56, 22, false, 6,
                                                     "Text-Encoding (right-click to change)", 2, false, "UTF8");

// Stream joins the entries as given and nothing rejects a repeated name, so both Transparent
// entries are kept. Each takes 11 + 1 + 1 = 13 bytes, and dropping one would shrink the stream by
// 13.
inline constexpr auto cnGripImage = Stream(
    Str("Name", "cnGripImage"), Int("Index", kNoIndex), Int("Left", 662), Int("Top", 0), Int("Width", 23),
    Int("Height", 23), Bool("LockLeft", false), Bool("LockTop", true), Bool("LockRight", true),
    Bool("LockBottom", true), Int("TabIndex", 3), Int("TabPanelIndex", 0), Bool("TabStop", true),
    Bool("AllowAutoDeactivate", true), Bool("Enabled", true), Str("Tooltip", ""), Bool("AllowFocusRing", false),
    Bool("Visible", true), Bool("AllowFocus", false), Bool("AllowTabs", false), Bool("Transparent", true),
    Bool("DoubleBuffer", false), Bool("Transparent", true), Str("InitialParent", ""));

// Separators keep their own entry order. AllowAutoDeactivate and Transparent come first, and
// TabPanelIndex comes before TabIndex, unlike the label streams.
template <std::size_t N>
constexpr auto SeparatorStream(const char (&name)[N], std::int64_t left, std::int64_t tabIndex) {
    // Every separator is 9 by 23 at Top 0. Only the name, left and tab index vary.
    return Stream(Bool("AllowAutoDeactivate", true), Bool("Transparent", false), Str("Name", name),
                  Int("Index", kNoIndex), Int("Left", left), Int("Top", 0), Int("Width", 9), Int("Height", 23),
                  Bool("LockLeft", false), Bool("LockTop", true), Bool("LockRight", true), Bool("LockBottom", true),
                  Int("TabPanelIndex", 0), Int("TabIndex", tabIndex), Bool("TabStop", true), Str("InitialParent", ""),
                  Bool("Visible", true), Str("Tooltip", ""), Bool("Enabled", true));
}

// Separator1 at x 571 to 580, tab index 4.
inline constexpr auto Separator1 = SeparatorStream("Separator1", 571, 4);
// Separator2 at x 512 to 521, tab index 5.
inline constexpr auto Separator2 = SeparatorStream("Separator2", 512, 5);

}  // namespace ContainerFooter

// ---------------------------------------------------------- hash-value dialog
namespace WindowShowHash {

// A fixed-size 460 by 224 dialog with only a close button. It shares Type 8 with the about box but
// uses DefaultLocation 0 where the about box has 1.
inline constexpr auto Own = Stream(
    Int("Width", 460), Int("Height", 224), Int("MinimumWidth", 64), Int("MinimumHeight", 64),
    Int("MaximumWidth", 32000), Int("MaximumHeight", 32000), EnumInt("Type", 8), Str("Title", "Hash Value"),
    Bool("HasCloseButton", true), Bool("HasMaximizeButton", false), Bool("HasMinimizeButton", false),
    Bool("HasFullScreenButton", false), Bool("Resizeable", false), Bool("Composite", false), Int("MacProcID", 0),
    Bool("FullScreen", false), EnumInt("DefaultLocation", 0), Bool("Visible", true),
    Bool("HasBackgroundColor", false), Color("BackgroundColor", 0xFFFFFF), Bool("MenuBarVisible", true),
    Bool("LiveResize", true));

// This dialog's controls store most entries alphabetically.
inline constexpr auto lbTitle = Stream(
    Bool("Bold", false), Bool("Enabled", true), Int("Height", 32), Int("Index", kNoIndex), Str("InitialParent", ""),
    Bool("Italic", false), Int("Left", 20), Bool("LockBottom", false), Bool("LockLeft", true),
    Bool("LockRight", true), Bool("LockTop", true), Bool("Multiline", false), Str("Name", "lbTitle"),
    Bool("Selectable", false), Int("TabIndex", 0), Int("TabPanelIndex", 0), Bool("TabStop", true),
    Str("Text", "Hash Value"), Color("TextColor", 0x000000), Int("Top", 20), Bool("Transparent", false),
    Bool("Underline", false), Bool("Visible", true), Int("Width", 420), Bool("AllowAutoDeactivate", true),
    Str("Tooltip", ""), EnumInt("TextAlignment", 2), Str("FontName", "System"), Single("FontSize", 14.0f),
    Enum8("FontUnit", 0));

// No InitialParent entry: this stream has none.
inline constexpr auto tbHashValue = Stream(
    Bool("Bold", false), Bool("Enabled", true), Str("Format", ""), Int("Height", 95), Bool("HideSelection", true),
    Int("Index", kNoIndex), Bool("Italic", false), Int("Left", 20), Double("LineHeight", 0.0),
    Double("LineSpacing", 1.0), Bool("LockBottom", true), Bool("LockLeft", true), Bool("LockRight", true),
    Bool("LockTop", true), Bool("Multiline", true), Str("Name", "tbHashValue"), Bool("ReadOnly", true),
    Int("TabIndex", 1), Int("TabPanelIndex", 0), Bool("TabStop", true), Str("Text", ""),
    Color("TextColor", 0x000000), Int("Top", 64), Bool("Transparent", false), Bool("Underline", false),
    EnumInt("UnicodeMode", 0), Bool("Visible", true), Int("Width", 420), Bool("AllowAutoDeactivate", true),
    Color("BackgroundColor", 0xFFFEFE), Bool("HasBorder", true), Str("Tooltip", ""),
    Bool("HasHorizontalScrollbar", false), Bool("HasVerticalScrollbar", true), Bool("AllowStyledText", true),
    Bool("AllowFocusRing", false), Str("FontName", "Consolas"), Single("FontSize", 14.0f), Enum8("FontUnit", 0),
    Bool("AllowTabs", false), EnumInt("TextAlignment", 2), Bool("AllowSpellChecking", false),
    Int("MaximumCharactersAllowed", 0), Str("ValidationMask", ""));

// Left 170 centres the 120-wide button in the 460-wide dialog: (460 - 120) / 2 = 170. Like
// lbTitle, the entries run alphabetically from Bold to Width, then a few follow in their own
// order.
inline constexpr auto btnOk = Stream(
    Bool("Bold", false), Bool("Cancel", false), Str("Caption", "OK"), Bool("Default", true), Bool("Enabled", true),
    Int("Height", 25), Int("Index", kNoIndex), Str("InitialParent", ""), Bool("Italic", false), Int("Left", 170),
    Bool("LockBottom", false), Bool("LockLeft", true), Bool("LockRight", false), Bool("LockTop", true),
    Str("Name", "btnOk"), Int("TabIndex", 2), Int("TabPanelIndex", 0), Bool("TabStop", true), Int("Top", 179),
    Bool("Transparent", false), Bool("Underline", false), Bool("Visible", true), Int("Width", 120),
    Bool("AllowAutoDeactivate", true), EnumInt("MacButtonStyle", 0), Str("Tooltip", ""),
    Str("FontName", "System"), Single("FontSize", 0.0f), Enum8("FontUnit", 0));

}  // namespace WindowShowHash

// ---------------------------------------------------------------- about box
namespace WindowAbout {

// A fixed-size 416 by 260 about box. Its background 0xF5F6F7 is the same value as the main
// window's.
inline constexpr auto Own = Stream(
    Int("Width", 416), Int("Height", 260), Int("MinimumWidth", 64), Int("MinimumHeight", 64),
    Int("MaximumWidth", 32000), Int("MaximumHeight", 32000), EnumInt("Type", 8), Str("Title", "About"),
    Bool("HasCloseButton", true), Bool("HasMaximizeButton", false), Bool("HasMinimizeButton", false),
    Bool("HasFullScreenButton", false), Bool("Resizeable", false), Bool("Composite", false), Int("MacProcID", 0),
    Bool("FullScreen", false), EnumInt("DefaultLocation", 1), Bool("Visible", true),
    Bool("HasBackgroundColor", false), Color("BackgroundColor", 0xF5F6F7), Bool("MenuBarVisible", true),
    Bool("LiveResize", true));

// Holds no image entry: the image comes from picLogo in WindowAbout::_CreateControls0. TabStop is
// false, so the 68 by 68 logo takes no focus.
inline constexpr auto ImageWell1 = Stream(
    Bool("AllowAutoDeactivate", true), Bool("Transparent", false), Str("Name", "ImageWell1"), Int("Index", kNoIndex),
    Int("Left", 29), Int("Top", 25), Int("Width", 68), Int("Height", 68), Bool("LockLeft", true),
    Bool("LockTop", true), Bool("LockRight", false), Bool("LockBottom", false), Int("TabPanelIndex", 0),
    Int("TabIndex", 0), Bool("TabStop", false), Str("InitialParent", ""), Bool("Visible", true), Str("Tooltip", ""),
    Bool("Enabled", true));

// Left 168 centres the 80-wide button in the 416-wide window: (416 - 80) / 2 = 168.
inline constexpr auto PushButton1 = Stream(
    Str("Name", "PushButton1"), Int("Index", kNoIndex), Int("Left", 168), Int("Top", 215), Int("Width", 80),
    Int("Height", 24), Bool("LockLeft", true), Bool("LockTop", true), Bool("LockRight", false),
    Bool("LockBottom", false), Int("TabIndex", 1), Int("TabPanelIndex", 0), Bool("TabStop", true),
    Bool("AllowAutoDeactivate", true), EnumInt("MacButtonStyle", 0), Bool("Cancel", false), Str("Caption", "OK"),
    Bool("Default", true), Bool("Enabled", true), Str("Tooltip", ""), Bool("Transparent", false),
    Bool("Visible", true), Str("FontName", "System"), Single("FontSize", 0.0f), Enum8("FontUnit", 0),
    Bool("Bold", false), Bool("Italic", false), Bool("Underline", false), Str("InitialParent", ""));

// The four labels differ in geometry, tab order, text, font and Multiline.
template <std::size_t N, std::size_t X, std::size_t F>
constexpr auto AboutLabelStream(const char (&name)[N], std::int64_t left, std::int64_t top, std::int64_t width,
                                std::int64_t height, std::int64_t tabIndex, bool multiline, const char (&text)[X],
                                const char (&fontName)[F], float fontSize) {
    // Every about label locks only left and top, uses TextAlignment 0 and black text, and is not
    // selectable.
    return Stream(Str("Name", name), Int("Index", kNoIndex), Int("Left", left), Int("Top", top), Int("Width", width),
                  Int("Height", height), Bool("LockLeft", true), Bool("LockTop", true), Bool("LockRight", false),
                  Bool("LockBottom", false), Int("TabIndex", tabIndex), Int("TabPanelIndex", 0), Bool("TabStop", true),
                  Bool("AllowAutoDeactivate", true), Bool("Enabled", true), Str("Tooltip", ""),
                  Bool("Multiline", multiline), Bool("Selectable", false), EnumInt("TextAlignment", 0),
                  Color("TextColor", 0x000000), Bool("Transparent", false), Str("Text", text), Bool("Visible", true),
                  Bool("Bold", false), Bool("Italic", false), Str("FontName", fontName), Bool("Underline", false),
                  Single("FontSize", fontSize), Enum8("FontUnit", 0), Str("InitialParent", ""));
}

// The program name at font size 20, above the notice.
inline constexpr auto Label1 = AboutLabelStream("Label1", 130, 20, 137, 36, 2, false, "Tarnex", "System", 20.0f);
// kMakerNotice must be a character array, because Str takes const char (&)[M]. Multiline is on so
// that its two lines both show.
inline constexpr auto Label2 = AboutLabelStream("Label2", 130, 58, 266, 43, 3, true, kMakerNotice, "System", 0.0f);
// "Version" is only a placeholder; WindowAbout::Event_Open overwrites it with the running version.
inline constexpr auto lbAppVersion =
    AboutLabelStream("lbAppVersion", 130, 99, 249, 20, 4, false, "Version", "SmallSystem", 0.0f);
// The only about label placed at x 30 rather than 130, spanning the window's width below the
// version line.
inline constexpr auto lbInfo = AboutLabelStream("lbInfo", 30, 130, 360, 80, 5, true, kAboutInfo, "System", 0.0f);

}  // namespace WindowAbout

// -------------------------------------------------------------- main window
namespace WindowMain {

// The resizable main window is 632 by 400, with a minimum size of 400 by 300.
inline constexpr auto Own = Stream(
    Int("Width", 632), Int("Height", 400), Int("MinimumWidth", 400), Int("MinimumHeight", 300),
    Int("MaximumWidth", 32000), Int("MaximumHeight", 32000), EnumInt("Type", 0), Str("Title", "Tarnex"),
    Bool("HasCloseButton", true), Bool("HasMaximizeButton", true), Bool("HasMinimizeButton", true),
    Bool("HasFullScreenButton", false), Bool("Resizeable", true), Bool("Composite", false), Int("MacProcID", 0),
    Bool("FullScreen", false), EnumInt("DefaultLocation", 2), Bool("Visible", true),
    Bool("HasBackgroundColor", false), Color("BackgroundColor", 0xF5F6F7), Bool("MenuBarVisible", true),
    Bool("LiveResize", true));

// A 632 by 380 grey 0xC0C0C0 rectangle covering the area above the footer. ContainerTextArea1
// names it as its InitialParent.
inline constexpr auto Rectangle1 = Stream(
    Str("Name", "Rectangle1"), Int("Index", kNoIndex), Int("Left", 0), Int("Top", 0), Int("Width", 632),
    Int("Height", 380), Bool("LockLeft", true), Bool("LockTop", true), Bool("LockRight", true),
    Bool("LockBottom", true), Int("TabIndex", 4), Int("TabPanelIndex", 0), Bool("AllowAutoDeactivate", true),
    Double("BorderThickness", 0.0), Color("BottomRightColor", 0x000000), Bool("Enabled", true),
    Color("FillColor", 0xC0C0C0), Str("Tooltip", ""), Color("TopLeftColor", 0x000000), Bool("Transparent", false),
    Bool("Visible", true), Str("InitialParent", ""));

// The toolbar's stream has only these six entries; no geometry is stored.
inline constexpr auto Toolbar11 = Stream(
    Str("Name", "Toolbar11"), Int("Index", kNoIndex), Bool("Visible", true), Bool("Enabled", true),
    Str("InitialParent", ""), Int("TabPanelIndex", 0));
// 18 + 14 + 9 + 9 + 18 + 22 = 90. Name takes 4 + 1 + 4 + 9 and Index takes 5 + 1 + 8. Visible and
// Enabled each take 7 + 1 + 1, InitialParent takes 13 + 1 + 4 with an empty text, and
// TabPanelIndex takes 13 + 1 + 8.
static_assert(Toolbar11.size() == 90);

// Instance streams of the placed views: placement first, then the view's own
// properties, which run the view's setters.
template <std::size_t P, std::size_t... Own>
constexpr auto InstanceStream(std::uint32_t background, bool hasBackground, bool allowTabs, std::int64_t width,
                              std::int64_t height, const char (&initialParent)[P], std::int64_t left, std::int64_t top,
                              bool lockTop, std::int64_t tabIndex, bool transparent,
                              const EncodedEntry<Own>&... viewProperties) {
    // The twenty-two placement entries come first in this fixed order, then the view's own
    // properties in the order passed. Per instance only colours, flags, geometry, parent, tab
    // index and transparency vary.
    return Stream(Bool("AllowAutoDeactivate", true), Str("Tooltip", ""), Bool("AllowFocusRing", false),
                  Color("BackgroundColor", background), Bool("HasBackgroundColor", hasBackground),
                  Bool("AllowFocus", false), Bool("AllowTabs", allowTabs), Int("Width", width), Int("Height", height),
                  Str("InitialParent", initialParent), Int("Left", left), Int("Top", top), Bool("LockLeft", true),
                  Bool("LockTop", lockTop), Bool("LockRight", true), Bool("LockBottom", true), Int("TabPanelIndex", 0),
                  Int("TabIndex", tabIndex), Bool("Visible", true), Bool("Enabled", true),
                  Bool("EraseBackground", true), Bool("Transparent", transparent), viewProperties...);
}

// The only placed view with a parent: it goes inside Rectangle1 at 334, 59, sized 278 by 220. Its
// AllText starts empty.
inline constexpr auto ContainerTextArea1 =
    InstanceStream(0xFFFFFF, false, true, 278, 220, "Rectangle1", 334, 59, true, 0, false, Str("AllText", ""));
// The only instance with HasBackgroundColor on and AllowTabs off.
inline constexpr auto ContainerBinaryData1 =
    InstanceStream(0xFFFFFF, true, false, 265, 218, "", 43, 60, true, 2, false, Str("AssumedFileType", ""));
// Top 377 plus height 23 reaches the window's 400 bottom, and width 632 matches the window. Its
// LockTop is off, and StatusText, BufferBytes and EncodingText start empty or zero.
inline constexpr auto ContainerFooter1 =
    InstanceStream(0xD8D8D8, false, true, 632, 23, "", 0, 377, false, 3, true, Str("StatusText", ""),
                   Int("BufferBytes", 0), Str("EncodingText", ""));

}  // namespace WindowMain

}  // namespace streams

// ------------------------------------------------------- form descriptions
namespace forms_detail {

// The empty event list for controls whose events the owner does not handle.
inline constexpr std::span<const std::string_view> kNone{};

// Hook-up order for each inner text area's events.
inline constexpr std::string_view kTextAreaEvents[] = {
    "TextChange", "ContextualMenuAction", "ConstructContextualMenu", "Open", "DropObject", "MouseEnter"};
inline constexpr std::string_view kPaint[] = {"Paint"};
inline constexpr std::string_view kEncodingMenu[] = {"ConstructContextualMenu", "ContextualMenuAction"};
inline constexpr std::string_view kAction[] = {"Action"};
inline constexpr std::string_view kOpen[] = {"Open"};
// The names the text view raises to its owner, which differ from the inner TextArea events above.
inline constexpr std::string_view kTextViewEvents[] = {"TextChanged", "FileDropped"};
inline constexpr std::string_view kToolbarEvents[] = {"Action", "DropDownMenuAction"};
inline constexpr std::string_view kFileDropped[] = {"FileDropped"};
inline constexpr std::string_view kTextEncodingChanged[] = {"TextEncodingChanged"};

// Creation order follows tab order: TextArea1h (2), then TextArea1nh (3).
inline constexpr ControlDescription kContainerTextArea[] = {
    {"TextArea1h", "TextArea", streams::ContainerTextArea::TextArea1h, kTextAreaEvents, {}},
    {"TextArea1nh", "TextArea", streams::ContainerTextArea::TextArea1nh, kTextAreaEvents, {}},
};

// Of the two labels, lbAssumedFileType is created first even though Label1 sits above it.
inline constexpr ControlDescription kContainerBinaryData[] = {
    {"lbAssumedFileType", "Label", streams::ContainerBinaryData::lbAssumedFileType, kNone, {}},
    {"Label1", "Label", streams::ContainerBinaryData::Label1, kNone, {}},
};

// Creation order matches the tab indexes 0, 2, 3, 4, 5 and 6; lbEncoding comes last although it
// sits mid-footer. Only the grip canvas (Paint) and lbEncoding (its menu) have events hooked.
inline constexpr ControlDescription kContainerFooter[] = {
    {"lbStatusText", "Label", streams::ContainerFooter::lbStatusText, kNone, {}},
    {"lbBytes", "Label", streams::ContainerFooter::lbBytes, kNone, {}},
    {"cnGripImage", "Canvas", streams::ContainerFooter::cnGripImage, kPaint, {}},
    {"Separator1", "Separator", streams::ContainerFooter::Separator1, kNone, {}},
    {"Separator2", "Separator", streams::ContainerFooter::Separator2, kNone, {}},
    {"lbEncoding", "Label", streams::ContainerFooter::lbEncoding, kEncodingMenu, {}},
};

// The same order in which WindowShowHash::_CreateControls0 creates them; only btnOk has an event
// hooked.
inline constexpr ControlDescription kWindowShowHash[] = {
    {"lbTitle", "Label", streams::WindowShowHash::lbTitle, kNone, {}},
    {"tbHashValue", "TextArea", streams::WindowShowHash::tbHashValue, kNone, {}},
    {"btnOk", "PushButton", streams::WindowShowHash::btnOk, kAction, {}},
};

// The same order and keys as WindowAbout::_CreateControls0. The "Image" property on ImageWell1 is
// the one that file's lambda sets.
inline constexpr ControlDescription kWindowAbout[] = {
    {"ImageWell1", "ImageWell", streams::WindowAbout::ImageWell1, kNone, "Image"},
    {"PushButton1", "PushButton", streams::WindowAbout::PushButton1, kAction, {}},
    {"Label1", "Label", streams::WindowAbout::Label1, kNone, {}},
    {"Label2", "Label", streams::WindowAbout::Label2, kNone, {}},
    {"lbAppVersion", "Label", streams::WindowAbout::lbAppVersion, kNone, {}},
    {"lbInfo", "Label", streams::WindowAbout::lbInfo, kNone, {}},
};

// The kinds "ContainerTextArea", "ContainerBinaryData" and "ContainerFooter" are the views whose
// forms appear in kForms; "Toolbar1" is the toolbar class.
inline constexpr ControlDescription kWindowMain[] = {
    {"Rectangle1", "Rectangle", streams::WindowMain::Rectangle1, kOpen, {}},
    {"ContainerTextArea1", "ContainerTextArea", streams::WindowMain::ContainerTextArea1, kTextViewEvents, {}},
    {"Toolbar11", "Toolbar1", streams::WindowMain::Toolbar11, kToolbarEvents, {}},
    {"ContainerBinaryData1", "ContainerBinaryData", streams::WindowMain::ContainerBinaryData1, kFileDropped, {}},
    {"ContainerFooter1", "ContainerFooter", streams::WindowMain::ContainerFooter1, kTextEncodingChanged, {}},
};

}  // namespace forms_detail

// The text view: its own stream and its two text areas.
inline constexpr FormDescription kContainerTextAreaForm{"ContainerTextArea", streams::ContainerTextArea::Own,
                                                        forms_detail::kContainerTextArea};
// The binary-data view: its own stream and its two labels.
inline constexpr FormDescription kContainerBinaryDataForm{"ContainerBinaryData", streams::ContainerBinaryData::Own,
                                                          forms_detail::kContainerBinaryData};
// The footer view: its own stream and its six controls.
inline constexpr FormDescription kContainerFooterForm{"ContainerFooter", streams::ContainerFooter::Own,
                                                      forms_detail::kContainerFooter};
// The hash dialog: its own stream and three controls.
inline constexpr FormDescription kWindowShowHashForm{"WindowShowHash", streams::WindowShowHash::Own,
                                                     forms_detail::kWindowShowHash};
// The about box: its own stream and six controls.
inline constexpr FormDescription kWindowAboutForm{"WindowAbout", streams::WindowAbout::Own,
                                                  forms_detail::kWindowAbout};
// The main window: its own stream, the rectangle, the toolbar and the three placed views.
inline constexpr FormDescription kWindowMainForm{"WindowMain", streams::WindowMain::Own, forms_detail::kWindowMain};

// All six forms: the three views, then the three windows.
inline constexpr const FormDescription* kForms[] = {&kContainerTextAreaForm, &kContainerBinaryDataForm,
                                                    &kContainerFooterForm,   &kWindowShowHashForm,
                                                    &kWindowAboutForm,       &kWindowMainForm};

// The form of a class by its exact name, or nullptr.
constexpr const FormDescription* FindForm(std::string_view name) {
    // Compares names exactly, with letter case mattering, unlike PropertyIndex, which ignores
    // ASCII case. For example, "windowmain" finds nothing.
    for (const FormDescription* form : kForms)
        if (form->name == name) return form;
    // Reached for any name that is not one of the six form classes.
    return nullptr;
}

// A form's control by its exact name, or nullptr.
constexpr const ControlDescription* FindControl(const FormDescription& form, std::string_view name) {
    // Scans the controls in creation order and returns the first exact match. Keys are unique
    // within a form, so that match is the only one.
    for (const ControlDescription& control : form.controls)
        if (control.name == name) return &control;
    // Reached for an unknown key, including a key that belongs only to another form.
    return nullptr;
}

}  // namespace tarnex::layout
