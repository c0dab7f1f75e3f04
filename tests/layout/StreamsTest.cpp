// The program's layout property streams: exact bytes where the format is
// pinned down by example, and every stream walked end to end against the
// entry lists and shared values of its kind.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "layout/ReaderType.h"
#include "layout/Streams.h"
#include "platform/data/PropertyStream.h"

namespace {

using namespace tarnex::layout;
using layouttest::ToReaderType;
using Bytes = std::vector<std::uint8_t>;

// Copies the span into an owned vector so that gtest can compare it by value with a hand-built
// Bytes and print both on failure.
Bytes ToBytes(StreamBytes span) { return Bytes(span.begin(), span.end()); }

// Entries as the platform's reader decodes them, with the raw bytes of each
// kept beside so that tests can compare exact layouts.
struct Entry {
    // The name as the stream stores it; its length also tells WalkStream how many bytes precede
    // the value.
    std::string name;
    // Taken from the program's vocabulary, not from the reader, so a String entry is recognised by
    // the program's own declaration.
    ValueType type;
    Bytes value;  // the value's bytes (for a String: the text, without its count)
    Bytes whole;  // name, blank and value as stored
};

// Result of WalkStream: the entries in stored order, or an error text together with whatever
// entries were reported before the failure, with no bytes filled in.
struct Walk {
    std::vector<Entry> entries;
    std::string error;  // empty when the stream is well formed
};

// The reader resolves names through the program's vocabulary.
std::optional<platform::PropertyType> Lookup(std::string_view name) {
    // FindProperty matches without regard to case, so a stored spelling such as MultiLine still
    // resolves; an unknown name yields nullopt.
    const PropertyDeclaration* declaration = FindProperty(name);
    if (declaration == nullptr) return std::nullopt;
    return ToReaderType(declaration->type);
}

// Lets the platform reader decode the stream, then cuts the stream into per-entry slices at the
// offsets the reader reported; the label only names the stream in the reader's error.
Walk WalkStream(StreamBytes bytes, std::string_view label = "stream") {
    const std::string_view text = AsChars(bytes);
    Walk walk;
    // Start offset of each entry, in stored order, as the reader reports it.
    std::vector<std::size_t> starts;
    const auto error = platform::ReadPropertyStream(label, text, Lookup, [&](const platform::PropertyEntry& entry) {
        starts.push_back(entry.offset);
        walk.entries.push_back({std::string(entry.name), FindProperty(entry.name)->type, {}, {}});
    });
    // On a malformed stream the slices cannot be cut, so the entries keep an empty value and
    // whole.
    if (error) {
        walk.error = error->Message();
        return walk;
    }
    // A sentinel at the stream's end lets entry i span starts[i] to starts[i+1], the last entry
    // included.
    starts.push_back(bytes.size());
    for (std::size_t i = 0; i < walk.entries.size(); ++i) {
        Entry& entry = walk.entries[i];
        entry.whole.assign(bytes.begin() + starts[i], bytes.begin() + starts[i + 1]);
        // Skips the name, the blank and, for a String, its 4-byte count: for Name that is 4 + 1 +
        // 4 = 9 bytes, leaving Toolbar11 as the value.
        const std::size_t skip = entry.name.size() + 1 + (entry.type == ValueType::String ? 4 : 0);
        entry.value.assign(entry.whole.begin() + skip, entry.whole.end());
    }
    return walk;
}

// First entry of the given name, or nullptr; an entry stored twice, such as the canvas's
// Transparent, yields only its first copy.
const Entry* Find(const Walk& walk, std::string_view name) {
    for (const Entry& entry : walk.entries)
        if (entry.name == name) return &entry;
    return nullptr;
}

// Builds the expected bytes by hand: 5 + 4 + 9 for Name, 6 + 8 for Index, 9 each for Visible and
// Enabled, 14 + 4 for InitialParent and 14 + 8 for TabPanelIndex, 90 in all.
TEST(LayoutStreams, ToolbarStreamIsTheNinetyBytesOfTheWorkedExample) {
    Bytes expected;
    auto add = [&](std::string_view text) { expected.insert(expected.end(), text.begin(), text.end()); };
    auto raw = [&](std::initializer_list<std::uint8_t> bytes) { expected.insert(expected.end(), bytes); };
    add("Name ");
    // The 4-byte little-endian count, 9, of the String Toolbar11 that follows.
    raw({0x09, 0, 0, 0});
    add("Toolbar11");
    add("Index ");
    // An Integer takes eight little-endian bytes: 0xFFFFFFFF80000000 is -2147483648 widened to 64
    // bits.
    raw({0x00, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0xFF});
    add("Visible ");
    // A Boolean takes a single byte, 1 for true.
    raw({0x01});
    add("Enabled ");
    raw({0x01});
    add("InitialParent ");
    // An empty String is just its zero count.
    raw({0, 0, 0, 0});
    add("TabPanelIndex ");
    raw({0, 0, 0, 0, 0, 0, 0, 0});
    // Guards the hand-built bytes themselves before they are compared with the program's stream.
    ASSERT_EQ(expected.size(), 90u);

    EXPECT_EQ(ToBytes(streams::WindowMain::Toolbar11), expected);
    // view() must present the same 90 bytes as characters, starting with the first entry's name
    // and its blank.
    const std::string_view view = streams::WindowMain::Toolbar11.view();
    EXPECT_EQ(view.size(), 90u);
    EXPECT_EQ(view.substr(0, 5), "Name ");
}

// Each case names one entry and its exact value bytes, which for a String exclude the count.
TEST(LayoutStreams, ValuesAreLaidOutByDeclaredType) {
    struct Case {
        const char* what;
        StreamBytes stream;
        std::string_view name;
        Bytes value;
    };
    // A colour takes four bytes, low byte first, so 0x00FFFEFE is stored as FE FE FF 00. Likewise
    // a Single 14.0 is 0x41600000, a Double 1.1 is 0x3FF199999999999A and the Integer 32000 is
    // 0x7D00, all little-endian.
    const Case cases[] = {
        {"Index, smallest 32-bit integer", streams::WindowMain::Toolbar11, "Index",
         {0x00, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"colour FFFEFE, opaque", streams::WindowShowHash::tbHashValue, "BackgroundColor", {0xFE, 0xFE, 0xFF, 0x00}},
        {"colour 606060", streams::ContainerFooter::lbBytes, "TextColor", {0x60, 0x60, 0x60, 0x00}},
        {"colour C0C0C0", streams::WindowMain::Rectangle1, "FillColor", {0xC0, 0xC0, 0xC0, 0x00}},
        {"Single 14.0", streams::ContainerTextArea::TextArea1h, "FontSize", {0x00, 0x00, 0x60, 0x41}},
        {"Double 1.1", streams::ContainerTextArea::TextArea1h, "LineSpacing",
         {0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xF1, 0x3F}},
        {"Double 1.0", streams::WindowShowHash::tbHashValue, "LineSpacing", {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {"Integer 32000", streams::WindowMain::Own, "MaximumWidth", {0x00, 0x7D, 0, 0, 0, 0, 0, 0}},
        {"enumeration as Integer", streams::WindowShowHash::Own, "Type", {8, 0, 0, 0, 0, 0, 0, 0}},
        {"enumeration in one byte", streams::ContainerFooter::lbStatusText, "FontUnit", {0}},
        {"String", streams::WindowAbout::Own, "Title", {'A', 'b', 'o', 'u', 't'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Walk walk = WalkStream(c.stream);
        // An empty error means the reader consumed the whole stream without complaint.
        ASSERT_EQ(walk.error, "");
        const Entry* entry = Find(walk, c.name);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->value, c.value);
    }
}

// Checks the Label's Text: 161 bytes that open with two CR LF pairs, a count read straight from
// the stored bytes, and no LF without a CR before it.
TEST(LayoutStreams, BinaryDataExplanationIsTheFixedCrLfText) {
    const Walk walk = WalkStream(streams::ContainerBinaryData::Label1);
    ASSERT_EQ(walk.error, "");
    const Entry* text = Find(walk, "Text");
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->value.size(), 161u);
    EXPECT_EQ(Bytes(text->value.begin(), text->value.begin() + 4), (Bytes{0x0D, 0x0A, 0x0D, 0x0A}));
    // The count in front of the text is 161, little-endian.
    const auto& whole = text->whole;
    // Bytes 0 to 4 of the whole entry are "Text ", so the count sits at 5 to 8.
    EXPECT_EQ(Bytes(whole.begin() + 5, whole.begin() + 9), (Bytes{161, 0, 0, 0}));
    // Every line break is CR LF.
    for (std::size_t i = 0; i < text->value.size(); ++i)
        if (text->value[i] == 0x0A) {
            // Each LF must come right after a CR.
            EXPECT_EQ(text->value[i - 1], 0x0D) << "at " << i;
        }
}

// Stored entry order of each kind of stream.
using Names = std::vector<std::string_view>;

// Stored order of a window's own stream; a form whose name starts with Window uses it.
const Names kWindowOrder = {"Width", "Height", "MinimumWidth", "MinimumHeight", "MaximumWidth", "MaximumHeight",
                            "Type", "Title", "HasCloseButton", "HasMaximizeButton", "HasMinimizeButton",
                            "HasFullScreenButton", "Resizeable", "Composite", "MacProcID", "FullScreen",
                            "DefaultLocation", "Visible", "HasBackgroundColor", "BackgroundColor", "MenuBarVisible",
                            "LiveResize"};
// Order of any other form's own stream; it holds the same 22 names as kInstanceOrder, in another
// order.
const Names kViewOwnOrder = {"Width", "Height", "InitialParent", "Left", "Top", "LockLeft", "LockTop", "LockRight",
                             "LockBottom", "TabIndex", "TabPanelIndex", "AllowAutoDeactivate", "Enabled", "Tooltip",
                             "AllowFocusRing", "Visible", "BackgroundColor", "HasBackgroundColor", "AllowFocus",
                             "AllowTabs", "EraseBackground", "Transparent"};
// Order of a placed view, a control whose kind starts with Container; ExpectedOrder appends the
// view's own properties after these 22.
const Names kInstanceOrder = {"AllowAutoDeactivate", "Tooltip", "AllowFocusRing", "BackgroundColor",
                              "HasBackgroundColor", "AllowFocus", "AllowTabs", "Width", "Height", "InitialParent",
                              "Left", "Top", "LockLeft", "LockTop", "LockRight", "LockBottom", "TabPanelIndex",
                              "TabIndex", "Visible", "Enabled", "EraseBackground", "Transparent"};
const Names kLabelOrder = {"Name", "Index", "Left", "Top", "Width", "Height", "LockLeft", "LockTop", "LockRight",
                           "LockBottom", "TabIndex", "TabPanelIndex", "TabStop", "AllowAutoDeactivate", "Enabled",
                           "Tooltip", "Multiline", "Selectable", "TextAlignment", "TextColor", "Transparent", "Text",
                           "Visible", "Bold", "Italic", "FontName", "Underline", "FontSize", "FontUnit",
                           "InitialParent"};
const Names kTextAreaOrder = {
    "Name", "Index", "Left", "Top", "Width", "Height", "LockLeft", "LockTop", "LockRight", "LockBottom", "TabIndex",
    "TabPanelIndex", "TabStop", "AllowAutoDeactivate", "BackgroundColor", "HasBorder", "Enabled", "Format",
    "Tooltip", "HideSelection", "LineHeight", "LineSpacing", "Multiline", "HasHorizontalScrollbar",
    "HasVerticalScrollbar", "AllowStyledText", "TextColor", "Transparent", "AllowFocusRing", "Visible", "Bold",
    "Italic", "FontName", "FontSize", "FontUnit", "Underline", "Text", "AllowTabs", "TextAlignment",
    "AllowSpellChecking", "MaximumCharactersAllowed", "ValidationMask", "ReadOnly", "UnicodeMode", "InitialParent"};
// Transparent appears twice, as the stream stores it; CanvasCarriesTransparentTwiceBothTrue checks
// both copies.
const Names kCanvasOrder = {"Name", "Index", "Left", "Top", "Width", "Height", "LockLeft", "LockTop", "LockRight",
                            "LockBottom", "TabIndex", "TabPanelIndex", "TabStop", "AllowAutoDeactivate", "Enabled",
                            "Tooltip", "AllowFocusRing", "Visible", "AllowFocus", "AllowTabs", "Transparent",
                            "DoubleBuffer", "Transparent", "InitialParent"};
// Used by both Separator and ImageWell controls, as ExpectedOrder shows.
const Names kSeparatorOrder = {"AllowAutoDeactivate", "Transparent", "Name", "Index", "Left", "Top", "Width",
                               "Height", "LockLeft", "LockTop", "LockRight", "LockBottom", "TabPanelIndex",
                               "TabIndex", "TabStop", "InitialParent", "Visible", "Tooltip", "Enabled"};
const Names kPushButtonOrder = {"Name", "Index", "Left", "Top", "Width", "Height", "LockLeft", "LockTop",
                                "LockRight", "LockBottom", "TabIndex", "TabPanelIndex", "TabStop",
                                "AllowAutoDeactivate", "MacButtonStyle", "Cancel", "Caption", "Default", "Enabled",
                                "Tooltip", "Transparent", "Visible", "FontName", "FontSize", "FontUnit", "Bold",
                                "Italic", "Underline", "InitialParent"};
const Names kRectangleOrder = {"Name", "Index", "Left", "Top", "Width", "Height", "LockLeft", "LockTop", "LockRight",
                               "LockBottom", "TabIndex", "TabPanelIndex", "AllowAutoDeactivate", "BorderThickness",
                               "BottomRightColor", "Enabled", "FillColor", "Tooltip", "TopLeftColor", "Transparent",
                               "Visible", "InitialParent"};
// The six entries of the 90-byte toolbar stream.
const Names kToolbarOrder = {"Name", "Index", "Visible", "Enabled", "InitialParent", "TabPanelIndex"};
// The WindowShowHash form stores its labels, text areas and buttons in these orders; its text area
// list has no InitialParent, hence 44 names against 45.
const Names kHashLabelOrder = {"Bold", "Enabled", "Height", "Index", "InitialParent", "Italic", "Left", "LockBottom",
                               "LockLeft", "LockRight", "LockTop", "Multiline", "Name", "Selectable", "TabIndex",
                               "TabPanelIndex", "TabStop", "Text", "TextColor", "Top", "Transparent", "Underline",
                               "Visible", "Width", "AllowAutoDeactivate", "Tooltip", "TextAlignment", "FontName",
                               "FontSize", "FontUnit"};
const Names kHashTextAreaOrder = {
    "Bold", "Enabled", "Format", "Height", "HideSelection", "Index", "Italic", "Left", "LineHeight", "LineSpacing",
    "LockBottom", "LockLeft", "LockRight", "LockTop", "Multiline", "Name", "ReadOnly", "TabIndex", "TabPanelIndex",
    "TabStop", "Text", "TextColor", "Top", "Transparent", "Underline", "UnicodeMode", "Visible", "Width",
    "AllowAutoDeactivate", "BackgroundColor", "HasBorder", "Tooltip", "HasHorizontalScrollbar",
    "HasVerticalScrollbar", "AllowStyledText", "AllowFocusRing", "FontName", "FontSize", "FontUnit", "AllowTabs",
    "TextAlignment", "AllowSpellChecking", "MaximumCharactersAllowed", "ValidationMask"};
const Names kHashButtonOrder = {"Bold", "Cancel", "Caption", "Default", "Enabled", "Height", "Index",
                                "InitialParent", "Italic", "Left", "LockBottom", "LockLeft", "LockRight", "LockTop",
                                "Name", "TabIndex", "TabPanelIndex", "TabStop", "Top", "Transparent", "Underline",
                                "Visible", "Width", "AllowAutoDeactivate", "MacButtonStyle", "Tooltip", "FontName",
                                "FontSize", "FontUnit"};

// Takes head by value and appends to that copy, so the shared lists stay as they are.
Names Concat(Names head, const Names& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// The expected order for a control stream, by its kind and its form.
Names ExpectedOrder(std::string_view form, std::string_view kind) {
    // Only WindowShowHash uses the Hash lists; Canvas and the remaining kinds have one order in
    // every form.
    const bool hash = form == "WindowShowHash";
    if (kind == "Label") return hash ? kHashLabelOrder : kLabelOrder;
    if (kind == "TextArea") return hash ? kHashTextAreaOrder : kTextAreaOrder;
    if (kind == "PushButton") return hash ? kHashButtonOrder : kPushButtonOrder;
    if (kind == "Canvas") return kCanvasOrder;
    if (kind == "Separator" || kind == "ImageWell") return kSeparatorOrder;
    if (kind == "Rectangle") return kRectangleOrder;
    if (kind == "Toolbar1") return kToolbarOrder;
    // A placed view's stream is the instance order followed by the properties of its own view
    // class.
    if (kind == "ContainerTextArea") return Concat(kInstanceOrder, {"AllText"});
    if (kind == "ContainerBinaryData") return Concat(kInstanceOrder, {"AssumedFileType"});
    if (kind == "ContainerFooter") return Concat(kInstanceOrder, {"StatusText", "BufferBytes", "EncodingText"});
    // An unknown kind yields an empty list, which the walking test rejects with ASSERT_FALSE.
    return {};
}

// Pins each list's length, so a dropped or doubled name shows as a length mismatch; front() names
// the failing list.
TEST(LayoutStreams, EntryListsOfEachKindHaveTheirStatedLengths) {
    const std::pair<const Names*, std::size_t> lists[] = {
        {&kWindowOrder, 22},   {&kViewOwnOrder, 22},    {&kInstanceOrder, 22},     {&kLabelOrder, 30},
        {&kTextAreaOrder, 45}, {&kCanvasOrder, 24},     {&kSeparatorOrder, 19},    {&kPushButtonOrder, 29},
        {&kRectangleOrder, 22}, {&kToolbarOrder, 6},    {&kHashLabelOrder, 30},    {&kHashTextAreaOrder, 44},
        {&kHashButtonOrder, 29}};
    for (const auto& [list, length] : lists) EXPECT_EQ(list->size(), length) << list->front();
}

// One stream to walk, labelled Form or Form.control as in the failure traces.
struct NamedStream {
    std::string label;
    std::string_view form;
    const ControlDescription* control;  // nullptr for the form's own stream
    StreamBytes bytes;
};

// Each form's own stream comes first, then its controls' streams in the form's order.
std::vector<NamedStream> AllStreams() {
    std::vector<NamedStream> all;
    for (const FormDescription* form : kForms) {
        all.push_back({std::string(form->name), form->name, nullptr, form->stream});
        for (const ControlDescription& control : form->controls)
            all.push_back({std::string(form->name) + "." + std::string(control.name), form->name, &control,
                           control.stream});
    }
    return all;
}

TEST(LayoutStreams, EveryStreamWalksToItsEndInTheStoredOrderOfItsKind) {
    const auto all = AllStreams();
    // Thirty streams across all forms, own streams included.
    EXPECT_EQ(all.size(), 30u);
    for (const NamedStream& stream : all) {
        SCOPED_TRACE(stream.label);
        const Walk walk = WalkStream(stream.bytes, stream.label);
        ASSERT_EQ(walk.error, "");

        Names expected;
        // A form's own stream follows the window order if its name starts with Window, and the
        // view order otherwise.
        if (stream.control != nullptr)
            expected = ExpectedOrder(stream.form, stream.control->kind);
        else
            expected = stream.form.starts_with("Window") ? kWindowOrder : kViewOwnOrder;
        ASSERT_FALSE(expected.empty());
        Names actual;
        for (const Entry& entry : walk.entries) actual.push_back(entry.name);
        EXPECT_EQ(actual, expected);

        // A control's Name entry is the name the owner keeps it under; own and
        // instance streams carry none.
        const Entry* name = Find(walk, "Name");
        // Controls of a Container kind are placed views, whose instance streams carry no Name.
        const bool named = stream.control != nullptr && !stream.control->kind.starts_with("Container");
        ASSERT_EQ(name != nullptr, named);
        if (named) {
            // The String after the count must equal the name the form keeps the control under,
            // e.g. Toolbar11.
            EXPECT_EQ(std::string(name->value.begin(), name->value.end()), std::string(stream.control->name));
        }
    }
}

// Builds one reference stream of values that must not vary, then compares every entry of every
// stream that shares a name with it, byte for byte, name and count included.
TEST(LayoutStreams, SharedValuesAreTheSameInEveryStreamThatCarriesThem) {
    // Values that every stream carrying the entry sets alike.
    constexpr auto shared = Stream(
        Int("Index", -2147483648LL), Int("TabPanelIndex", 0), Bool("AllowAutoDeactivate", true),
        Bool("Enabled", true), Bool("AllowFocusRing", false), Bool("AllowFocus", false),
        Bool("EraseBackground", true), Bool("Selectable", false), Bool("Italic", false), Bool("Underline", false),
        Enum8("FontUnit", 0), Str("Format", ""), Str("ValidationMask", ""), Bool("HideSelection", true),
        Double("LineHeight", 0.0), Bool("HasVerticalScrollbar", true), Bool("AllowSpellChecking", false),
        Int("MaximumCharactersAllowed", 0), EnumInt("UnicodeMode", 0), Bool("DoubleBuffer", false),
        Int("MaximumWidth", 32000), Int("MaximumHeight", 32000), Bool("HasCloseButton", true),
        Bool("HasFullScreenButton", false), Bool("Composite", false), Int("MacProcID", 0), Bool("FullScreen", false),
        Bool("MenuBarVisible", true), Bool("LiveResize", true), EnumInt("MacButtonStyle", 0), Bool("Cancel", false),
        Bool("Default", true));
    // The reference stream is walked like the others, so its entries get whole bytes to compare
    // against.
    const Walk expected = WalkStream(shared);
    ASSERT_EQ(expected.error, "");
    std::size_t checked = 0;
    for (const NamedStream& stream : AllStreams()) {
        SCOPED_TRACE(stream.label);
        const Walk walk = WalkStream(stream.bytes);
        ASSERT_EQ(walk.error, "");
        for (const Entry& entry : walk.entries) {
            if (const Entry* value = Find(expected, entry.name)) {
                // Comparing whole bytes checks the stored name's spelling and the value's length
                // as well as the value.
                EXPECT_EQ(entry.whole, value->whole) << entry.name;
                ++checked;
            }
        }
        // Only the text view's placement names a parent.
        const Entry* parent = Find(walk, "InitialParent");
        if (parent != nullptr) {
            const std::string value(parent->value.begin(), parent->value.end());
            // Every other stream carrying InitialParent stores the empty String.
            EXPECT_EQ(value, stream.label == "WindowMain.ContainerTextArea1" ? "Rectangle1" : "") << "InitialParent";
        }
    }
    // Fails if no entry at all matched the reference, which would leave the loop checking nothing.
    EXPECT_GT(checked, 0u);
}

// Walks every entry, because Find would stop at the first of the two.
TEST(LayoutStreams, CanvasCarriesTransparentTwiceBothTrue) {
    const Walk walk = WalkStream(streams::ContainerFooter::cnGripImage);
    ASSERT_EQ(walk.error, "");
    int seen = 0;
    for (const Entry& entry : walk.entries)
        if (entry.name == "Transparent") {
            ++seen;
            EXPECT_EQ(entry.value, Bytes{1});
        }
    EXPECT_EQ(seen, 2);
}

// The last three entries of the footer's placement must be, byte for byte, these three values in
// this order.
TEST(LayoutStreams, InstanceStreamsEndWithTheViewsOwnProperties) {
    // The footer's placement empties the designed "Welcome" and "UTF8" and zeroes the byte count.
    const Walk footer = WalkStream(streams::WindowMain::ContainerFooter1);
    ASSERT_EQ(footer.error, "");
    ASSERT_GE(footer.entries.size(), 3u);
    // The third entry from the end; the ASSERT_GE above keeps it inside the list.
    const auto last = footer.entries.end() - 3;
    constexpr auto own = Stream(Str("StatusText", ""), Int("BufferBytes", 0), Str("EncodingText", ""));
    Bytes tail;
    for (auto it = last; it != footer.entries.end(); ++it) tail.insert(tail.end(), it->whole.begin(), it->whole.end());
    EXPECT_EQ(tail, ToBytes(own));
}

// Counts declarations per type, indexed by the enumerator's integer value, and checks that each
// name resolves to its own declaration.
TEST(LayoutStreams, VocabularyHasEightyDistinctNamesWithTheStatedTypes) {
    std::size_t perType[8] = {};
    for (const PropertyDeclaration& declaration : kPropertyVocabulary) {
        ++perType[static_cast<int>(declaration.type)];
        // FindProperty returning another declaration means an earlier entry has the same name, up
        // to case.
        EXPECT_EQ(FindProperty(declaration.name), &declaration) << "duplicate " << declaration.name;
    }
    // The eight counts add up to 80.
    const std::size_t expected[8] = {38, 14, 5, 1, 1, 3, 5, 13};
    for (int t = 0; t < 8; ++t) EXPECT_EQ(perType[t], expected[t]) << "type " << t;
    // Stored spellings resolve without regard to case.
    EXPECT_EQ(FindProperty("MultiLine"), FindProperty("Multiline"));
    EXPECT_EQ(FindProperty("MacProcId"), FindProperty("MacProcID"));
    // An unknown name gives nullptr rather than a near match.
    EXPECT_EQ(FindProperty("Colour"), nullptr);
}

TEST(LayoutStreams, EmptyStreamHasNoBytes) {
    // Stream() with no arguments builds zero bytes, and walking it yields no entries.
    constexpr auto empty = Stream();
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_EQ(WalkStream(empty).entries.size(), 0u);
}

TEST(LayoutForms, FormsAndControlsAreFoundByName) {
    // FindForm returns the address of the form object itself; an unknown name gives nullptr.
    EXPECT_EQ(FindForm("WindowAbout"), &kWindowAboutForm);
    EXPECT_EQ(FindForm("Nope"), nullptr);
    const ControlDescription* image = FindControl(kWindowAboutForm, "ImageWell1");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->objectProperty, "Image");
    // FindControl looks only within the given form, and tbHashValue is a control of
    // WindowShowHash.
    EXPECT_EQ(FindControl(kWindowAboutForm, "tbHashValue"), nullptr);
}

}  // namespace
