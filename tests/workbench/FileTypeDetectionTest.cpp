/*
 * Checks how DetectBinaryFileType names a block from its leading bytes, and what it writes to the
 * debug log while doing so. Every call goes through Detect, which captures the log lines written
 * during that one detection. The tests can therefore count signature comparisons as well as check
 * the type and extension. Cases run from data too short to examine, through known and unknown
 * signatures, to text that only the later fallback names.
 */
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/data/DebugLog.h"
#include "workbench/FileTypeDetection.h"

using namespace platform;
using namespace tarnex;
using namespace std::string_literals;

namespace {

// Result of one detection: the type name, the extension, and the log lines written during it.
struct Detected {
    std::string type, ext;
    QStringList log;
};

Detected Detect(const MemoryBlock& data) {
    // Created before the call and destroyed on return, so only this detection's lines are kept.
    DebugLogCapture capture;
    const DetectedFileTypeInfo r = DetectBinaryFileType(data);
    return {r.DetectedFileType.ToStdString(), r.DetectedFileTypeExt.ToStdString(), capture.Lines()};
}

TEST(FileTypeDetection, LeadingBytes) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* type;
        const char* ext;
        int logLines;
    };
    // The line count is the number of table keys compared: a match stops early (PNG after 10), a
    // miss logs 17, and the four- and three-byte blocks log nothing. The third byte decides
    // between "MZ 90" and "MZ 00", and readable text that misses every key is still named Text.
    const std::vector<Case> cases = {
        {"png", "\x89PNG\r\n\x1A\n\0\0"s, "PNG Image", "png", 10},
        {"MZ 90", "MZ\x90\0\x03\0"s, "Windows Executable", "exe", 3},
        {"MZP", "MZP\0\x02\0"s, "Windows Executable", "exe", 4},
        {"MZ 00", "MZ\0\0\0\0"s, "unknown", "bin", 17},
        {"icon", "\0\0\x01\0\x01\0"s, "Icon File", "ico", 13},
        {"cursor", "\0\0\x02\0\x01\0"s, "Cursor File", "cur", 14},
        {"mach-o, empty extension", "\xCF\xFA\xED\xFE\x07"s, "OSX Executable", "", 2},
        {"four bytes are not examined", "\x89PN\0"s, "unknown", "bin", 0},
        {"no known signature", "\x01\x02\x03\x04\x05", "unknown", "bin", 17},
        {"text that starts like a GIF", "GIF89a", "GIF Image", "gif", 9},
        {"text", "hello world", "Text", "txt", 17},
        {"short text", "abc", "Text", "txt", 0},
    };
    for (const auto& c : cases) {
        const Detected d = Detect(MemoryBlock::FromString(c.bytes));
        EXPECT_EQ(d.type, c.type) << c.name;
        EXPECT_EQ(d.ext, c.ext) << c.name;
        EXPECT_EQ(d.log.size(), c.logLines) << c.name;
    }
    // A default, absent block counts as text and is never examined.
    const Detected none = Detect(MemoryBlock());
    EXPECT_EQ(none.type, "Text");
    EXPECT_TRUE(none.log.isEmpty());
}

TEST(FileTypeDetection, LogLines) {
    const Detected png = Detect(MemoryBlock::FromString("\x89PNG\r\n\x1A\n"));
    ASSERT_EQ(png.log.size(), 10);
    // The file signature is the first three bytes in hex. The first line shows the first key
    // tried, and the last line is the matching key.
    EXPECT_EQ(png.log.front(), "dict-signature: 53514C <- file-signature: 89504E");
    EXPECT_EQ(png.log.back(), "dict-signature: 89504E <- file-signature: 89504E");

    // Every comparison shows the same file signature; small keys keep their leading zeros.
    const Detected unknown = Detect(MemoryBlock::FromString("\x01\x02\x03\x04\x05"));
    ASSERT_EQ(unknown.log.size(), 17);
    for (const QString& line : unknown.log) EXPECT_TRUE(line.endsWith(" <- file-signature: 010203")) << line.toStdString();
    EXPECT_TRUE(unknown.log.contains("dict-signature: 000001 <- file-signature: 010203"));
    EXPECT_TRUE(unknown.log.contains("dict-signature: 03D9A2 <- file-signature: 010203"));
}

// Every entry is found by its own leading bytes, whatever follows; a later call
// starts from the defaults again.
TEST(FileTypeDetection, EveryEntryAndFreshDefaults) {
    std::set<std::uint64_t> keys;
    for (const FileSignature& entry : FileSignatureTable()) {
        keys.insert(entry.key);
        // Rebuilds the three key bytes high byte first, then pads to five bytes so the block is
        // long enough to be examined.
        const std::string bytes = {static_cast<char>(entry.key >> 16), static_cast<char>(entry.key >> 8),
                                   static_cast<char>(entry.key), '\0', '\0'};
        const Detected d = Detect(MemoryBlock::FromString(bytes));
        EXPECT_EQ(d.type + ":" + d.ext, entry.value);
    }
    // Equal sizes mean no two entries share a key, so each lookup above could only have found its
    // own entry.
    EXPECT_EQ(keys.size(), FileSignatureTable().size());
    EXPECT_EQ(Detect(MemoryBlock::FromString("\x01\x02\x03\x04\x05")).type, "unknown");
}

} // namespace
