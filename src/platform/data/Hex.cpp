/*
 * Writes bytes and integers as hexadecimal text using the shared digit tables.
 */
#include "platform/data/Hex.h"

namespace platform {

std::string BytesToHex(std::span<const std::uint8_t> bytes, HexCase letters) {
    const char* digits = letters == HexCase::Upper ? kHexDigitsUpper : kHexDigitsLower;
    // Sized up front to two digits per byte, then each pair is written in place.
    std::string out(bytes.size() * 2, '\0');
    auto* o = reinterpret_cast<std::uint8_t*>(out.data());
    for (std::size_t i = 0; i < bytes.size(); ++i) WriteHexByte(o + 2 * i, bytes[i], digits);
    return out;
}

// The cast keeps the bit pattern, so Int64ToHex's unsigned view gives the same digits.
std::string UInt64ToHex(std::uint64_t value) { return Int64ToHex(static_cast<std::int64_t>(value), 1); }

std::string Int64ToHex(std::int64_t value, int minDigits) {
    std::uint64_t v = static_cast<std::uint64_t>(value);
    std::string out;
    // Digits are prepended lowest first; the do-while gives "0" for zero.
    do {
        out.insert(out.begin(), kHexDigitsUpper[v & 0x0F]);
        v >>= 4;
    } while (v != 0);
    if (static_cast<int>(out.size()) < minDigits) out.insert(0, static_cast<std::size_t>(minDigits) - out.size(), '0');
    return out;
}

} // namespace platform
