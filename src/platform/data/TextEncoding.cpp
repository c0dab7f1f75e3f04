/*
 * Implements TextEncoding: the constructor settles the byte order each kind keeps, the validity
 * tests pair a byte-order-mark check with a structural decode of the whole buffer, and the kind
 * maps to its IANA name. All three IsValidData overloads funnel into the span form. The Encodings
 * factories build each kind with the constructor's default order, so the schemes start out Little.
 */
#include "platform/data/TextEncoding.h"

#include "platform/data/ByteOrderMark.h"
#include "platform/data/String.h"

namespace platform {

namespace {

// Each test compares the single mark MarkAtStart reports against one value, so a buffer whose
// front is reported as a different mark fails here.
bool HasUtf32LeMark(std::span<const std::uint8_t> b) { return MarkAtStart(b) == ByteOrderMark::Utf32Le; }
bool HasUtf32BeMark(std::span<const std::uint8_t> b) { return MarkAtStart(b) == ByteOrderMark::Utf32Be; }
bool HasUtf16LeMark(std::span<const std::uint8_t> b) { return MarkAtStart(b) == ByteOrderMark::Utf16Le; }
bool HasUtf16BeMark(std::span<const std::uint8_t> b) { return MarkAtStart(b) == ByteOrderMark::Utf16Be; }

// The mark itself is decoded too (as U+FEFF). A high surrogate must be followed at once by a low
// one. For example, big-endian D8 3D DE 00 reads u = 0xD83D, then v = 0xDE00, and passes. An odd
// byte count fails before any unit is read.
bool DecodesAsUtf16(std::span<const std::uint8_t> b, bool big) {
    if (b.size() % 2) return false;
    const std::size_t n = b.size() / 2;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned u = big ? (b[2 * i] << 8 | b[2 * i + 1]) : (b[2 * i + 1] << 8 | b[2 * i]);
        if (u < 0xD800 || u > 0xDFFF) continue;
        if (u >= 0xDC00 || i + 1 >= n) return false;  // lone low, or high at the end
        ++i;
        const unsigned v = big ? (b[2 * i] << 8 | b[2 * i + 1]) : (b[2 * i + 1] << 8 | b[2 * i]);
        if (v < 0xDC00 || v > 0xDFFF) return false;
    }
    return true;
}

// Each 4-byte unit must be a Unicode scalar value. For example, little-endian 00 00 11 00 gives
// 0x110000 and fails, as does any value in D800–DFFF.
bool DecodesAsUtf32(std::span<const std::uint8_t> b, bool big) {
    if (b.size() % 4) return false;
    for (std::size_t i = 0; i < b.size(); i += 4) {
        const std::uint32_t u = big ? (std::uint32_t(b[i]) << 24 | b[i + 1] << 16 | b[i + 2] << 8 | b[i + 3])
                                    : (std::uint32_t(b[i + 3]) << 24 | b[i + 2] << 16 | b[i + 1] << 8 | b[i]);
        if (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return false;
    }
    return true;
}

// True for empty input; any byte with the high bit set fails.
bool IsAscii(std::span<const std::uint8_t> b) {
    for (std::uint8_t v : b)
        if (v & 0x80) return false;
    return true;
}

} // namespace

// BE kinds are pinned to Big and the other non-scheme kinds to Little, so only UTF16/UTF32 keep
// the caller's schemeOrder; this is what IsIdentical later compares.
TextEncoding::TextEncoding(Kind kind, ByteOrder schemeOrder) : kind_(kind), order_(schemeOrder) {
    if (kind == Kind::UTF16BE || kind == Kind::UTF32BE) order_ = ByteOrder::Big;
    else if (!IsScheme()) order_ = ByteOrder::Little;
}

TextEncoding::ByteOrder TextEncoding::Order() const { return order_; }

// UTF-8, ANSI and ASCII all fall through to single-byte units.
int TextEncoding::CodeUnitSize() const {
    if (IsAbsent()) return 0;
    if (IsUtf16()) return 2;
    if (IsUtf32()) return 4;
    return 1;
}

bool TextEncoding::IsValidData(const String& text) const { return IsValidData(text.Bytes().Span()); }

bool TextEncoding::IsValidData(std::string_view bytes) const {
    return IsValidData(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// A scheme kind accepts either mark, checking the decode in the order that mark implies.
bool TextEncoding::IsValidData(std::span<const std::uint8_t> b) const {
    switch (kind_) {
    case Kind::None: return true;
    case Kind::UTF8: return IsValidUtf8(b);
    case Kind::UTF16:
        return (HasUtf16LeMark(b) && DecodesAsUtf16(b, false)) || (HasUtf16BeMark(b) && DecodesAsUtf16(b, true));
    case Kind::UTF16BE: return HasUtf16BeMark(b) && DecodesAsUtf16(b, true);
    case Kind::UTF16LE: return HasUtf16LeMark(b) && DecodesAsUtf16(b, false);
    case Kind::UTF32:
        return (HasUtf32LeMark(b) && DecodesAsUtf32(b, false)) || (HasUtf32BeMark(b) && DecodesAsUtf32(b, true));
    case Kind::UTF32BE: return HasUtf32BeMark(b) && DecodesAsUtf32(b, true);
    case Kind::UTF32LE: return HasUtf32LeMark(b) && DecodesAsUtf32(b, false);
    case Kind::ANSI: return true;
    case Kind::ASCII: return IsAscii(b);
    }
    // Reached only for a Kind value outside the enumerators.
    return false;
}

QString TextEncoding::InternetName() const {
    switch (kind_) {
    case Kind::None: return {};
    case Kind::UTF8: return QStringLiteral("UTF-8");
    case Kind::UTF16: return QStringLiteral("UTF-16");
    case Kind::UTF16BE: return QStringLiteral("UTF-16BE");
    case Kind::UTF16LE: return QStringLiteral("UTF-16LE");
    case Kind::UTF32: return QStringLiteral("UTF-32");
    case Kind::UTF32BE: return QStringLiteral("UTF-32BE");
    case Kind::UTF32LE: return QStringLiteral("UTF-32LE");
    case Kind::ANSI: return QStringLiteral("windows-1252");
    case Kind::ASCII: return QStringLiteral("US-ASCII");
    }
    return {};
}

namespace Encodings {
using K = TextEncoding::Kind;
TextEncoding UTF8() { return TextEncoding(K::UTF8); }
TextEncoding UTF16() { return TextEncoding(K::UTF16); }
TextEncoding UTF16BE() { return TextEncoding(K::UTF16BE); }
TextEncoding UTF16LE() { return TextEncoding(K::UTF16LE); }
TextEncoding UTF32() { return TextEncoding(K::UTF32); }
TextEncoding UTF32BE() { return TextEncoding(K::UTF32BE); }
TextEncoding UTF32LE() { return TextEncoding(K::UTF32LE); }
TextEncoding ANSI() { return TextEncoding(K::ANSI); }
TextEncoding ASCII() { return TextEncoding(K::ASCII); }
} // namespace Encodings

} // namespace platform
