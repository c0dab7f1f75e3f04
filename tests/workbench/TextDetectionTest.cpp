/*
 * Tests the byte-level text checks and the encoding cascade. IsBinaryData and HasBOM run over one
 * table of blocks, showing that a mark overrides the binary verdict and how far into a block
 * control bytes are looked for. GetBytesAsHex is checked for its range order and clamping. Each
 * cascade case goes both to an EncodingMemory, asked twice, and to DetectEncoding. Both must give
 * the same name, kind and byte order, keep the same underlying block, and convert back to the
 * exact original bytes.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/AllTiers.h"
#include "workbench/TextDetection.h"

using namespace platform;
using namespace tarnex;
using namespace std::string_literals;

namespace {

// Wraps a byte string as a block; strings built with the s suffix keep their embedded zeros.
MemoryBlock Block(const std::string& bytes) { return MemoryBlock::FromString(bytes); }

// `bytes` of filler with `value` put at `index`.
MemoryBlock WithByteAt(std::size_t size, std::size_t index, char value) {
    std::string s(size, 'a');
    s[index] = value;
    return Block(s);
}

TEST(TextDetection, BinaryAndMark) {
    struct Case {
        const char* name;
        MemoryBlock data;
        bool binary, mark;
    };
    // Bytes 0 through 7 make data binary. A mark needs more than four bytes, and once found it
    // outweighs any zeros. A byte at index 5000 is still checked but one at 5001 is not.
    const std::vector<Case> cases = {
        {"absent", MemoryBlock(), false, false},
        {"empty", MemoryBlock(0), false, false},
        {"plain text", Block("hello\tworld\r\n\x08\x1B"), false, false},
        {"bell byte", Block("ab\x07"), true, false},
        {"four bytes FF FE 41 00: too short for a mark", Block("\xFF\xFE\x41\0"s), true, false},
        {"four bytes EF BB BF 00", Block("\xEF\xBB\xBF\0"s), true, false},
        {"EF BB BF 00 41", Block("\xEF\xBB\xBF\0\x41"s), false, true},
        {"FE FF then zeros", Block("\xFE\xFF\0\0\0"s), false, true},
        {"FF FE 00 00 counts as a mark", Block("\xFF\xFE\0\0\x41"s), false, true},
        {"00 00 FE FF", Block("\0\0\xFE\xFF\0\0\0A"s), false, true},
        {"FF FF is no mark", Block("\xFF\xFF\0\0\x41"s), true, false},
        {"UTF-16 without a mark", Block("A\0B\0C\0"s), true, false},
        {"zero at index 5000", WithByteAt(6000, 5000, '\0'), true, false},
        {"byte 7 at index 5000", WithByteAt(6000, 5000, '\x07'), true, false},
        {"byte 7 at index 5001", WithByteAt(6000, 5001, '\x07'), false, false},
        {"zero as the last of 5001 bytes", WithByteAt(5001, 5000, '\0'), true, false},
        {"mark then zeros far in", Block("\xEF\xBB\xBF" + std::string(100, '\0')), false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsBinaryData(c.data), c.binary) << c.name;
        EXPECT_EQ(HasBOM(c.data), c.mark) << c.name;
    }
    // Backspace, tab, line feed, carriage return and escape are the control bytes allowed in text.
    for (char v : {'\x08', '\x09', '\x0A', '\x0D', '\x1B'}) EXPECT_FALSE(IsBinaryData(Block(std::string("ab") + v))) << int(v);
    for (char v = 0; v <= 7; ++v) EXPECT_TRUE(IsBinaryData(Block(std::string("ab") + v))) << int(v);
}

TEST(TextDetection, BytesAsHex) {
    const MemoryBlock data = Block("\0\0\xFE\xFF\x0A"s);
    // The second argument is the exclusive end and the third the start: (4, 0) gives bytes 0 to 3,
    // (5, 3) gives bytes 3 and 4, and equal bounds give an empty string.
    EXPECT_EQ(GetBytesAsHex(data, 4, 0), "0000FEFF");
    EXPECT_EQ(GetBytesAsHex(data, 5, 3), "FF0A");
    EXPECT_EQ(GetBytesAsHex(data, 2, 2), "");
    EXPECT_EQ(GetBytesAsHex(data, 99, 4), "0A");  // never reads past the end
    EXPECT_EQ(GetBytesAsHex(MemoryBlock(), 4, 0), "");
}

class EncodingCascade : public AllTiers {};
TARNEX_ALL_TIERS(EncodingCascade);

TEST_P(EncodingCascade, NamesAttachesAndConvertsBack) {
    using Kind = TextEncoding::Kind;
    using Order = TextEncoding::ByteOrder;
    struct Case {
        const char* name;
        std::string bytes;
        const char* detected;
        Kind kind;
        Order order;
    };
    // UTF-8 without a mark is accepted when it decodes. Overlong and surrogate sequences fall to
    // ANSI, as does a UTF-16 mark followed by a lone high surrogate. The last two cases repeat an
    // earlier byte length with a different answer, so the memory must tell blocks apart by more
    // than size.
    const std::vector<Case> cases = {
        {"ascii", "just ascii\r\n", "UTF8", Kind::UTF8, Order::Little},
        {"empty", "", "UTF8", Kind::UTF8, Order::Little},
        {"utf-8 without mark", "caf\xC3\xA9", "UTF8", Kind::UTF8, Order::Little},
        {"utf-8 with mark", "\xEF\xBB\xBF" "caf\xC3\xA9", "UTF8", Kind::UTF8, Order::Little},
        {"utf-16le with mark", "\xFF\xFE" "c\0a\0f\0\xE9\0"s, "UTF16", Kind::UTF16, Order::Little},
        {"utf-16be with mark", "\xFE\xFF\0c\0a\0f\0\xE9"s, "UTF16", Kind::UTF16, Order::Big},
        {"utf-32le with mark", "\xFF\xFE\0\0" "c\0\0\0\xE9\0\0\0"s, "UTF32", Kind::UTF32, Order::Little},
        {"utf-32be with mark", "\0\0\xFE\xFF\0\0\0c\0\0\0\xE9"s, "UTF32", Kind::UTF32, Order::Big},
        {"windows-1252 even length", "caf\xE9 au lait", "ANSI", Kind::ANSI, Order::Little},
        {"windows-1252 odd length", "caf\xE9!", "ANSI", Kind::ANSI, Order::Little},
        {"invalid utf-8", "\xC0\x80 \xED\xA0\x80", "ANSI", Kind::ANSI, Order::Little},
        {"utf-16le, broken", "\xFF\xFE\x00\xD8" "A\0"s, "ANSI", Kind::ANSI, Order::Little},
        {"utf-8, the size of the next", "caf\xC3\xA9", "UTF8", Kind::UTF8, Order::Little},
        {"windows-1252, the size of the last", "caf\xE9!", "ANSI", Kind::ANSI, Order::Little},
    };
    // Remembered answers are the same, asked again or asked about another block
    // of the same size while the earlier ones are still held.
    EncodingMemory memory;
    // Keeps every string alive, so earlier blocks and what the memory remembers about them stay
    // held while later ones are asked about.
    std::vector<String> held;
    for (const auto& c : cases) {
        const String text = held.emplace_back(String::FromBytes(c.bytes));
        for (int ask = 0; ask < 2; ++ask) {
            const EncodingDetection m = memory.Detect(text);
            EXPECT_EQ(m.name, c.detected) << c.name << ", remembered";
            EXPECT_TRUE(m.encoding.IsIdentical(TextEncoding(c.kind, c.order))) << c.name << ", remembered";
            // Detection attaches an encoding to the same block rather than copying the bytes.
            EXPECT_TRUE(m.text.Bytes().IsSameBlock(text.Bytes())) << c.name << ", remembered";
        }
        const EncodingDetection d = DetectEncoding(text);
        EXPECT_EQ(d.name, c.detected) << c.name;
        EXPECT_EQ(d.encoding.GetKind(), c.kind) << c.name;
        EXPECT_EQ(d.encoding.Order(), c.order) << c.name;
        // The returned text already carries the detected encoding.
        EXPECT_TRUE(d.encoding.IsIdentical(d.text.Encoding())) << c.name;
        EXPECT_TRUE(d.text.Bytes().IsSameBlock(text.Bytes())) << c.name;
        // Shown as characters and turned back into bytes in the detected
        // encoding, untouched text gives exactly the bytes it came from.
        const String shown = String::FromQString(d.text.ToQString());
        // Cases with a mark compare against bytes that include it, so the conversion has to write
        // the mark back too.
        EXPECT_EQ(shown.ConvertEncoding(d.encoding).ToStdString(), c.bytes) << c.name;
    }
}

} // namespace
