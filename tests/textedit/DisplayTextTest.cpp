// The shown text of UTF-8 bytes: what each byte becomes, which byte every
// UTF-16 unit comes from, and the control characters named in boxes.
#include "platform/ui/textedit/DisplayText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform::textedit;

namespace {

struct Case {
    const char* name;
    std::string bytes;
    std::u16string shown;
    // Each entry is the byte offset where the UTF-16 unit at that index starts, so the four-byte
    // emoji's two surrogate units share offset 5.
    std::vector<std::uint32_t> byteOf; // without the closing entry (the length)
    std::vector<char32_t> controls;
};

TEST(DisplayText, DecodesValidBytesAndMarksEachBrokenByte) {
    // Every control character is expected to be shown as this no-break space.
    const std::u16string nbsp(1, u'\u00A0');
    // A broken sequence gives one U+FFFD per byte, not per sequence: the overlong C0 80 shows as
    // two replacement characters and the encoded surrogate ED A0 80 as three.
    const Case cases[] = {
        {"ascii and tab", "a\tb", u"a\tb", {0, 1, 2}, {}},
        {"two three four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"\u00E9\u20AC\U0001F600", {0, 2, 5, 5}, {}},
        {"lone continuation", "a\x80z", u"a\uFFFDz", {0, 1, 2}, {}},
        {"overlong two bytes", "\xC0\x80", u"\uFFFD\uFFFD", {0, 1}, {}},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", {0, 1, 2}, {}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", {0, 1, 2, 3}, {}},
        {"cut off at the end", "x\xE2\x82", u"x\uFFFD\uFFFD", {0, 1, 2}, {}},
        {"controls", std::string("\0\r\x7F", 3), nbsp + nbsp + nbsp, {0, 1, 2}, {0, '\r', 0x7F}},
        {"line and paragraph separators", "\xE2\x80\xA8|\xE2\x80\xA9", nbsp + u"|" + nbsp, {0, 3, 4}, {0x2028, 0x2029}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString shown;
        std::vector<std::uint32_t> byteOf;
        std::vector<ControlMark> controls;
        DecodeForDisplay(c.bytes, shown, byteOf, controls);
        EXPECT_EQ(shown.toStdU16String(), c.shown);
        std::vector<std::uint32_t> expected = c.byteOf;
        // The decoder also appends the total byte length as a closing entry, so "a\tb" must yield
        // 0, 1, 2, 3.
        expected.push_back(static_cast<std::uint32_t>(c.bytes.size()));
        EXPECT_EQ(byteOf, expected);
        std::vector<char32_t> codes;
        for (const ControlMark& m : controls) {
            codes.push_back(m.code);
            // A mark's unit must point at a no-break space in the shown text, which ties each
            // reported code to its placeholder.
            EXPECT_EQ(shown.at(m.unit), QChar(0x00A0));
        }
        EXPECT_EQ(codes, c.controls);
    }
}

TEST(DisplayText, ControlNames) {
    const std::pair<char32_t, std::string> names[] = {{0, "NUL"},    {7, "BEL"},     {10, "LF"},    {13, "CR"},
                                                      {27, "ESC"},   {31, "US"},     {0x7F, "DEL"}, {0x2028, "LS"},
                                                      {0x2029, "PS"}};
    // On a mismatch the code is printed in hex to identify the failing entry.
    for (const auto& [code, name] : names) EXPECT_EQ(ControlName(code), name) << std::hex << static_cast<std::uint32_t>(code);
}

} // namespace
