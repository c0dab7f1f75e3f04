// The stream reader on its own: the worked example, and the faults no stream
// of the program holds, each named with its stream and byte offset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/data/PropertyStream.h"

using platform::PropertyEntry;
using platform::PropertyType;

namespace {

// Maps each property name the reader may meet to the layout of its value by a case-sensitive
// linear search; any other name yields nullopt, which the reader reports as an unknown name.
std::optional<PropertyType> Vocabulary(std::string_view name) {
    static const std::vector<std::pair<std::string, PropertyType>> known = {
        {"Name", PropertyType::String},     {"Index", PropertyType::Integer},
        {"Visible", PropertyType::Boolean}, {"Enabled", PropertyType::Boolean},
        {"InitialParent", PropertyType::String}, {"TabPanelIndex", PropertyType::Integer},
        {"FontUnit", PropertyType::EnumByte}, {"FontSize", PropertyType::Single},
        {"LineSpacing", PropertyType::Double}, {"TextColor", PropertyType::Color},
    };
    for (const auto& [n, t] : known)
        if (n == name)
            return t;
    return std::nullopt;
}

// What one read produced: every entry delivered before the reader stopped, and the fault if it
// stopped early.
struct Read {
    std::vector<PropertyEntry> entries;
    std::optional<platform::PropertyStreamError> error;
};

// Reads bytes as the stream named Toolbar11, so every reported fault carries that name, and
// collects entries in the order the callback receives them.
Read ReadAll(std::string_view bytes) {
    Read r;
    r.error = platform::ReadPropertyStream("Toolbar11", bytes, Vocabulary,
                                           [&](const PropertyEntry& e) { r.entries.push_back(e); });
    return r;
}

// The main window's stream for its toolbar, 90 bytes, six entries.
const std::string kToolbarStream = std::string("Name \x09\x00\x00\x00Toolbar11", 18) +
                                   std::string("Index \x00\x00\x00\x80\xFF\xFF\xFF\xFF", 14) +
                                   std::string("Visible \x01", 9) + std::string("Enabled \x01", 9) +
                                   std::string("InitialParent \x00\x00\x00\x00", 18) +
                                   std::string("TabPanelIndex \x00\x00\x00\x00\x00\x00\x00\x00", 22);

} // namespace

TEST(PropertyStream, WorkedExampleDecodesToSixEntries) {
    ASSERT_EQ(kToolbarStream.size(), 90u);
    const Read r = ReadAll(kToolbarStream);
    // The streamed message is evaluated only when the assertion fails, which is exactly when error
    // holds a value.
    ASSERT_FALSE(r.error) << r.error->Message();
    ASSERT_EQ(r.entries.size(), 6u);
    EXPECT_EQ(std::get<std::string_view>(r.entries[0].value), "Toolbar11");
    EXPECT_EQ(std::get<std::int64_t>(r.entries[1].value), -2147483648LL);
    EXPECT_TRUE(std::get<bool>(r.entries[2].value));
    EXPECT_TRUE(std::get<bool>(r.entries[3].value));
    EXPECT_EQ(std::get<std::string_view>(r.entries[4].value), "");
    EXPECT_EQ(std::get<std::int64_t>(r.entries[5].value), 0);
    // An entry's offset is where its name starts: 18 + 14 + 9 + 9 + 18 = 68 bytes precede
    // TabPanelIndex.
    EXPECT_EQ(r.entries[5].offset, 68u);
}

TEST(PropertyStream, ValuesOfEachLayout) {
    const std::string bytes = std::string("FontUnit \xFE", 10) + std::string("FontSize \x00\x00\x60\x41", 13) +
                              std::string("LineSpacing \x9A\x99\x99\x99\x99\x99\xF1\x3F", 20) +
                              std::string("TextColor \xFE\xFE\xFF\x00", 14);
    const Read r = ReadAll(bytes);
    ASSERT_FALSE(r.error) << r.error->Message();
    ASSERT_EQ(r.entries.size(), 4u);
    EXPECT_EQ(std::get<std::int64_t>(r.entries[0].value), 254); // unsigned byte
    EXPECT_EQ(std::get<float>(r.entries[1].value), 14.0f);
    EXPECT_DOUBLE_EQ(std::get<double>(r.entries[2].value), 1.1);
    const platform::Color color = std::get<platform::Color>(r.entries[3].value);
    EXPECT_EQ(color, platform::Color::RGB(0xFF, 0xFE, 0xFE));
    EXPECT_TRUE(color.IsOpaque());
}

// An empty stream is not a fault: the reader returns no error and calls back for nothing.
TEST(PropertyStream, EmptyStreamSetsNothing) {
    const Read r = ReadAll("");
    EXPECT_FALSE(r.error);
    EXPECT_TRUE(r.entries.empty());
}

// Each case is read on its own. offset is where the reader reports the fault, and entriesBefore
// counts the entries it still delivered before stopping.
TEST(PropertyStream, FaultsNameStreamAndOffset) {
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t offset;
        std::size_t entriesBefore;
    };
    // Offsets traced: Colour starts after the 9-byte Visible entry; 7 points at the digit in
    // Visible2; 17 = 9 for the Enabled entry + 8 for "Visible ", which lands on the bad value
    // byte. The cut-short and huge-count cases report the start of the value, just past the name
    // and its blank.
    const std::vector<Case> cases = {
        {"unknown name", std::string("Visible \x01" "Colour \x01", 17), 9, 1},
        {"name without blank", "Visible", 0, 0},
        {"empty name", std::string(" \x01", 2), 0, 0},
        {"name with a digit", std::string("Visible2 \x01", 10), 7, 0},
        {"Boolean neither 0 nor 1", std::string("Enabled \x01Visible \x02", 18), 17, 1},
        {"Integer cut short", std::string("Index \x01\x02\x03", 9), 6, 0},
        {"String count cut short", std::string("Name \x05\x00", 7), 5, 0},
        {"String text cut short", std::string("Name \x05\x00\x00\x00" "abc", 12), 5, 0},
        {"huge String count", std::string("Name \xFF\xFF\xFF\xFF" "abc", 12), 5, 0},
    };
    for (const Case& c : cases) {
        const Read r = ReadAll(c.bytes);
        ASSERT_TRUE(r.error) << c.what;
        EXPECT_EQ(r.error->offset, c.offset) << c.what;
        EXPECT_EQ(r.error->stream, "Toolbar11") << c.what;
        EXPECT_EQ(r.entries.size(), c.entriesBefore) << c.what;
        // The message spells the offset as "at byte N", so the fault can be found from the text
        // alone.
        EXPECT_NE(r.error->Message().find("at byte " + std::to_string(c.offset)), std::string::npos) << c.what;
    }
}
