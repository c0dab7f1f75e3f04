/*
 * Checks the platform text helpers against fixed tables: hex rendering of bytes and integers, byte
 * counts worded per locale, pattern number formatting, and debug log capture. Table tests stream
 * each input into the failure message so the failing row is named.
 */
#include <gtest/gtest.h>

#include "platform/data/DebugLog.h"
#include "platform/data/Hex.h"
#include "platform/data/NumberFormat.h"

using namespace platform;

namespace {

TEST(Hex, BytesAndIntegers) {
    const std::uint8_t bytes[] = {0x00, 0x0A, 0xFF, 0x89, 0x50};
    EXPECT_EQ(BytesToHex(bytes), "000AFF8950");
    EXPECT_EQ(BytesToHex(bytes, HexCase::Lower), "000aff8950");
    EXPECT_EQ(BytesToHex({}), "");
    // The digit count is only a minimum width: 0x53514C with 1 digit still prints six, and -1
    // prints all 64 bits.
    const std::vector<std::tuple<std::int64_t, int, std::string>> cases = {
        {0, 2, "00"},      {10, 2, "0A"},         {255, 2, "FF"},     {0x53514C, 1, "53514C"},
        {1, 6, "000001"},  {0xFFD8FF, 6, "FFD8FF"}, {0x1234, 2, "1234"}, {-1, 2, "FFFFFFFFFFFFFFFF"},
    };
    for (const auto& [value, digits, text] : cases) EXPECT_EQ(Int64ToHex(value, digits), text) << value;
    EXPECT_EQ(UInt64ToHex(0), "0");
    EXPECT_EQ(UInt64ToHex(0x000001), "1");
    EXPECT_EQ(UInt64ToHex(0xFFFFFFFFFFFFFFFFull), "FFFFFFFFFFFFFFFF");
}

TEST(NumberFormat, ByteCountWording) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // Below 1024 the count stays in bytes, singular for 1; from 1024 it rounds to whole Kb, so
    // 1535 gives 1 and 1536 gives 2.
    const std::vector<std::pair<std::int64_t, std::string>> cases = {
        {0, "0 bytes"},       {1, "1 byte"},         {2, "2 bytes"},          {1023, "1023 bytes"},
        {1024, "1 Kb"},       {1535, "1 Kb"},        {1536, "2 Kb"},          {10240, "10 Kb"},
        {1048576, "1,024 Kb"}, {1073741824, "1,048,576 Kb"},
    };
    for (const auto& [n, text] : cases) EXPECT_EQ(ByteCountText(n, english), text) << n;
    // The thousands separator is the locale's.
    EXPECT_EQ(ByteCountText(1048576, QLocale(QLocale::German, QLocale::Germany)), "1.024 Kb");
}

TEST(NumberFormat, Patterns) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // A # shows no zero digit, so 0.4 under "###,###" is empty while "0" forces one.
    const std::vector<std::tuple<double, const char*, QString>> cases = {
        {1024, "###,###", "1,024"}, {999999.5, "###,###", "1,000,000"}, {0.4, "###,###", ""},
        {0.4, "0", "0"},             {3.14159, "0.00", "3.14"},          {1234.5, "#,##0.0#", "1,234.5"},
        {-1234, "#,###", "-1,234"},  {7, "000", "007"},                  {2.5, "#.##", "2.5"},
    };
    for (const auto& [value, pattern, text] : cases)
        EXPECT_EQ(FormatNumber(value, pattern, english), text) << value << " " << pattern;
}

TEST(DebugLog, CaptureTakesOurLinesOnly) {
    DebugLogCapture capture;
    DebugLog(QStringLiteral("dict-signature: 53514C <- file-signature: 89504E"));
    // Raw bytes are read as UTF-8, so C3 A9 arrives as é.
    DebugLog(std::string_view("caf\xC3\xA9"));
    // Plain qDebug output must stay out of the capture.
    qDebug() << "not ours";
    {
        // While the inner capture lives it alone gets lines, so "inner" never reaches the outer
        // list.
        DebugLogCapture inner;
        DebugLog(QStringLiteral("inner"));
        EXPECT_EQ(inner.Lines(), QStringList{"inner"});
    }
    DebugLog(QStringLiteral("after"));
    EXPECT_EQ(capture.Lines(), (QStringList{"dict-signature: 53514C <- file-signature: 89504E", QStringLiteral("café"),
                                            "after"}));
}

} // namespace
