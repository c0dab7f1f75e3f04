/*
 * Converts text between bytes in a TextEncoding and Qt's UTF-16 QString, and builds String on top
 * of that. DecodeText and EncodeText dispatch on the encoding's kind to per-encoding helpers,
 * which put U+FFFD for ill-formed input when decoding and '?' for characters an encoding cannot
 * hold when encoding. Utf8Encoder re-encodes UTF-8 that arrives in pieces into a fixed chunk it
 * hands to a sink; it carries a character split between pieces into the next Write and needs
 * Finish after the last one. String methods use byte-level shortcuts when both encodings are
 * ASCII-compatible and the bytes are all ASCII, and otherwise go through QString.
 */
#include "platform/data/String.h"

#include "platform/data/ByteOrderMark.h"
#include "platform/data/Utf8.h"

#include <array>
#include <cstring>

#include <QStringDecoder>

#include "platform/data/AsciiCase.h"
#include "platform/data/Cpu.h"

namespace platform {

namespace {

using Kind = TextEncoding::Kind;
using Order = TextEncoding::ByteOrder;

// Put for every unit that cannot be decoded: lone surrogates, code points past U+10FFFF, trailing
// bytes that do not fill a unit, and bytes at or above 0x80 read as ASCII.
constexpr char16_t kReplacement = 0xFFFD;

// Windows-1252, with 81 8D 8F 90 9D (unassigned there) taken as the C1 controls
// of the same value, so every byte has a character and converts back unchanged.
constexpr std::array<char16_t, 32> kAnsiHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Every byte first maps to the code point of the same value, then 0x80 to 0x9F are overwritten
// from kAnsiHigh, so 0x00–0x7F and 0xA0–0xFF decode as in Latin-1.
constexpr std::array<char16_t, 256> MakeAnsiTable() {
    std::array<char16_t, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = static_cast<char16_t>(i);
    for (int i = 0; i < 32; ++i) t[0x80 + i] = kAnsiHigh[i];
    return t;
}
constexpr std::array<char16_t, 256> kAnsi = MakeAnsiTable();

// The Windows-1252 byte of a character, or -1.
int AnsiByteOf(char32_t c) {
    // Characters that are their own byte need no search; only the 32 high slots are scanned, and a
    // character found in neither range has no byte.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
    for (int i = 0; i < 32; ++i)
        if (kAnsiHigh[i] == c) return 0x80 + i;
    return -1;
}

// Kinds in which a byte below 0x80 is the same ASCII character; None is included because it is
// read as UTF-8. Reusing bytes unchanged is correct only when both sides are in this set and the
// text is all ASCII.
bool IsAsciiCompatible(const TextEncoding& e) {
    const Kind k = e.GetKind();
    return k == Kind::None || k == Kind::UTF8 || k == Kind::ANSI || k == Kind::ASCII;
}

// SkipAscii gives the index of the first byte at or above 0x80, or the size when there is none, so
// empty text counts as all ASCII.
bool AllAscii(std::string_view s) {
    return SkipAscii(reinterpret_cast<const std::uint8_t*>(s.data()), 0, s.size()) == s.size();
}

// The byte order of a UTF-16/UTF-32 text: its mark's, else `fallback`.
Order Utf16OrderOf(std::span<const std::uint8_t> b, Order fallback) {
    switch (MarkAtStart(b)) {
    case ByteOrderMark::Utf16Le:
    case ByteOrderMark::Utf32Le: return Order::Little; // FF FE, then a NUL character
    case ByteOrderMark::Utf16Be: return Order::Big;
    default: return fallback;
    }
}
// Only a UTF-32 mark decides the order here; any other result keeps the fallback.
Order Utf32OrderOf(std::span<const std::uint8_t> b, Order fallback) {
    switch (MarkAtStart(b)) {
    case ByteOrderMark::Utf32Le: return Order::Little;
    case ByteOrderMark::Utf32Be: return Order::Big;
    default: return fallback;
    }
}

// Capacity is one unit per two bytes plus one for a dangling byte; surrogate checks never add
// units, so the final truncate only shrinks. Example: 41 00 42 00 43 little-endian gives "AB" and
// then U+FFFD.
QString DecodeUtf16(std::span<const std::uint8_t> b, bool big) {
    const std::size_t n = b.size() / 2;
    QString out(static_cast<qsizetype>(n + (b.size() % 2)), Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    auto unit = [&](std::size_t i) -> char16_t {
        return big ? char16_t(b[2 * i] << 8 | b[2 * i + 1]) : char16_t(b[2 * i + 1] << 8 | b[2 * i]);
    };
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t u = unit(i);
        // A high surrogate is kept only when the next unit is a low one; i + 1 < n keeps the
        // look-ahead inside the buffer. Every other surrogate, including a high one in the last
        // unit, becomes U+FFFD.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n) {
            const char16_t v = unit(i + 1);
            if (v >= 0xDC00 && v <= 0xDFFF) {
                *o++ = u;
                *o++ = v;
                ++i;
                continue;
            }
        }
        *o++ = (u >= 0xD800 && u <= 0xDFFF) ? kReplacement : u;
    }
    if (b.size() % 2) *o++ = kReplacement;  // a dangling byte
    out.truncate(o - reinterpret_cast<char16_t*>(out.data()));
    return out;
}

QString DecodeUtf32(std::span<const std::uint8_t> b, bool big) {
    const std::size_t n = b.size() / 4;
    // Each 4-byte unit yields at most two UTF-16 units, plus one U+FFFD for leftover bytes.
    QString out(static_cast<qsizetype>(2 * n + 1), Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    // The loop covers only whole 4-byte units; leftover bytes are handled after it.
    for (std::size_t i = 0; i < b.size() - b.size() % 4; i += 4) {
        const char32_t u = big ? (char32_t(b[i]) << 24 | b[i + 1] << 16 | b[i + 2] << 8 | b[i + 3])
                               : (char32_t(b[i + 3]) << 24 | b[i + 2] << 16 | b[i + 1] << 8 | b[i]);
        // Values past U+10FFFF and surrogate code points are not characters. Values from U+10000
        // up become a surrogate pair, so U+10000 is written as D800 DC00.
        if (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) {
            *o++ = kReplacement;
        } else if (u >= 0x10000) {
            *o++ = QChar::highSurrogate(u);
            *o++ = QChar::lowSurrogate(u);
        } else {
            *o++ = static_cast<char16_t>(u);
        }
    }
    if (b.size() % 4) *o++ = kReplacement;  // dangling bytes
    out.truncate(o - reinterpret_cast<char16_t*>(out.data()));
    return out;
}

// Valid UTF-8 (checked first, which is cheap) is decoded without further
// checks; anything else goes through Qt's decoder, which puts U+FFFD for
// every ill-formed sequence. Either way a leading mark stays as U+FEFF, so
// converting back restores it.
QString DecodeUtf8(std::span<const std::uint8_t> b) {
    if (!IsValidUtf8(b)) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        return decoder.decode(QByteArrayView(b.data(), static_cast<qsizetype>(b.size())));
    }
    const std::uint8_t* p = b.data();
    const std::size_t n = b.size();
    // A k-byte UTF-8 sequence never yields more than k UTF-16 units (4 bytes give 2), so n units
    // always suffice.
    QString out(static_cast<qsizetype>(n), Qt::Uninitialized);
    char16_t* const start = reinterpret_cast<char16_t*>(out.data());
    char16_t* o = start;
    std::size_t i = 0;
    while (i < n) {
        // With 16 bytes left, both 8-byte words are ORed and masked with the top bit of every
        // byte; a zero result means all 16 are ASCII and are widened by a plain copy.
        if (i + 16 <= n) {
            std::uint64_t w[2];
            std::memcpy(w, p + i, 16);
            if (((w[0] | w[1]) & 0x8080808080808080ull) == 0) {
                for (int k = 0; k < 16; ++k) o[k] = p[i + k];
                o += 16;
                i += 16;
                continue;
            }
        }
        char32_t u;
        i += static_cast<std::size_t>(DecodeUtf8Char(p + i, n - i, u)); // valid: never 0
        // Code points above U+FFFF take a surrogate pair, the only case that writes two units.
        if (u >= 0x10000) {
            *o++ = QChar::highSurrogate(u);
            *o++ = QChar::lowSurrogate(u);
        } else {
            *o++ = static_cast<char16_t>(u);
        }
    }
    out.truncate(o - start);
    return out;
}

// Stands for an unpaired surrogate: a character no encoding can write.
constexpr char32_t kUnpaired = 0xFFFFFFFF;

// Walks the characters of `text`: f(codepoint) for each, with an unpaired
// surrogate passed as kUnpaired.
template <typename F>
void ForEachChar(QStringView text, F&& f) {
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = p[i];
        if (u < 0xD800 || u > 0xDFFF) {
            f(char32_t(u));
        } else if (u <= 0xDBFF && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] <= 0xDFFF) {
            f(QChar::surrogateToUcs4(u, p[i + 1]));
            ++i;
        } else {
            // A low surrogate first, or a high one not followed by a low one, reaches f as
            // kUnpaired, so each encoder can write '?' for it.
            f(kUnpaired);
        }
    }
}

// UTF-8 length of the code units (3 per surrogate) and the number of
// surrogates. Branch-free so that the compiler vectorises it.
#define TARNEX_COUNT_BODY                                                  \
    std::size_t n = 0, s = 0;                                              \
    for (std::size_t i = 0; i < len; ++i) {                                \
        const char16_t u = p[i];                                           \
        n += 1 + (u >= 0x80) + (u >= 0x800);                               \
        s += (u & 0xF800) == 0xD800;                                       \
    }                                                                      \
    surrogates = s;                                                        \
    return n;

#if defined(__clang__)
#define TARNEX_VECTORIZE  // clang vectorises at -O2 already
#else
// Turns on loop vectorisation for the counting functions alone under GCC.
#define TARNEX_VECTORIZE __attribute__((optimize("tree-vectorize", "vect-cost-model=dynamic")))
#endif
TARNEX_VECTORIZE
std::size_t CountUnitsPlain(const char16_t* p, std::size_t len, std::size_t& surrogates) { TARNEX_COUNT_BODY }
#if defined(__x86_64__)
// Same body built for AVX2's wider vectors; it runs only when cpu::UseAvx2 reports support at run
// time.
__attribute__((target("avx2"))) TARNEX_VECTORIZE
std::size_t CountUnitsAvx2(const char16_t* p, std::size_t len, std::size_t& surrogates) { TARNEX_COUNT_BODY }
#endif
#undef TARNEX_COUNT_BODY
#undef TARNEX_VECTORIZE

// The exact UTF-8 length, so that a block kept as a snapshot carries no slack.
std::size_t Utf8Length(QStringView text) {
    std::size_t surrogates = 0;
    const auto len = static_cast<std::size_t>(text.size());
#if defined(__x86_64__)
    std::size_t n = cpu::UseAvx2() ? CountUnitsAvx2(text.utf16(), len, surrogates)
                                   : CountUnitsPlain(text.utf16(), len, surrogates);
#else
    std::size_t n = CountUnitsPlain(text.utf16(), len, surrogates);
#endif
    // The fast count gives 3 bytes to each surrogate, so a pair counts 6 where UTF-8 needs 4; only
    // text with surrogates is walked again by character. Example: "a" plus U+1F600 is 0061 D83D
    // DE00, first counted 7 with 2 surrogates, then recounted 1 + 4 = 5.
    if (surrogates == 0) return n;
    n = 0;
    // kUnpaired lies above U+10FFFF and is counted as a single byte.
    ForEachChar(text, [&](char32_t c) { n += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : c <= 0x10FFFF ? 4 : 1; });
    return n;
}

// One character in UTF-16 or UTF-32 (UTF-8: WriteUtf8Char), written at o;
// each gives back the end of what it wrote. An unpaired surrogate, which no
// encoding can write, is '?'.
std::uint8_t* PutUtf16(char32_t c, bool big, std::uint8_t* o) {
    // Writes one code unit in the requested order: 0x0041 is 00 41 big-endian and 41 00
    // little-endian.
    auto put = [&](char16_t u) {
        *o++ = static_cast<std::uint8_t>(big ? u >> 8 : u);
        *o++ = static_cast<std::uint8_t>(big ? u : u >> 8);
    };
    if (c == kUnpaired) {
        put(u'?');
    } else if (c >= 0x10000) {
        put(QChar::highSurrogate(c));
        put(QChar::lowSurrogate(c));
    } else {
        put(static_cast<char16_t>(c));
    }
    return o;
}

std::uint8_t* PutUtf32(char32_t c, bool big, std::uint8_t* o) {
    // The highest byte goes first when big, so U+0041 is 00 00 00 41 big-endian.
    if (c == kUnpaired) c = U'?';
    for (int i = 0; i < 4; ++i) *o++ = static_cast<std::uint8_t>(c >> (8 * (big ? 3 - i : i)));
    return o;
}

// The byte of a character in ANSI (Windows-1252) or ASCII; -1 when it has none.
int SingleByteOf(char32_t c, bool ansi) { return c < 0x80 ? static_cast<int>(c) : (ansi ? AnsiByteOf(c) : -1); }

// A block of at most `size` bytes, written character by character.
template <class Put>
MemoryBlock EncodeEachChar(QStringView text, std::size_t size, Put put) {
    // `size` must be at least what `put` writes for the whole text; the block is allocated at that
    // bound and then truncated to the bytes written.
    MemoryBlock out = MemoryBlock::Uninitialized(size);
    std::uint8_t* const start = out.MutableData();
    std::uint8_t* o = start;
    ForEachChar(text, [&](char32_t c) { o = put(c, o); });
    out.Truncate(static_cast<std::size_t>(o - start));
    return out;
}

MemoryBlock EncodeUtf8(QStringView text) {
    return EncodeEachChar(text, Utf8Length(text), [](char32_t c, std::uint8_t* o) { return WriteUtf8Char(c, o); });
}

MemoryBlock EncodeUtf16(QStringView text, bool big) {
    // Two bytes per unit always suffice: a pair of units becomes 4 bytes, and a lone unit, or the
    // '?' for it, becomes 2.
    return EncodeEachChar(text, static_cast<std::size_t>(text.size()) * 2,
                          [big](char32_t c, std::uint8_t* o) { return PutUtf16(c, big, o); });
}

MemoryBlock EncodeUtf32(QStringView text, bool big) {
    // A character takes one or two units and always writes 4 bytes, so 4 per unit is never
    // exceeded.
    return EncodeEachChar(text, static_cast<std::size_t>(text.size()) * 4,
                          [big](char32_t c, std::uint8_t* o) { return PutUtf32(c, big, o); });
}

MemoryBlock EncodeSingleByte(QStringView text, bool ansi) {
    // At most one byte per character, and a text never has more characters than units.
    return EncodeEachChar(text, static_cast<std::size_t>(text.size()), [ansi](char32_t c, std::uint8_t* o) {
        const int b = SingleByteOf(c, ansi);
        *o++ = static_cast<std::uint8_t>(b < 0 ? '?' : b);
        return o;
    });
}

} // namespace

QString DecodeText(std::span<const std::uint8_t> b, const TextEncoding& e) {
    switch (e.GetKind()) {
    case Kind::None:
    case Kind::UTF8: return DecodeUtf8(b);
    // Generic UTF-16 takes its order from a leading mark, else from the encoding. The mark is not
    // stripped and decodes as U+FEFF.
    case Kind::UTF16: return DecodeUtf16(b, Utf16OrderOf(b, e.Order()) == Order::Big);
    case Kind::UTF16BE: return DecodeUtf16(b, true);
    case Kind::UTF16LE: return DecodeUtf16(b, false);
    case Kind::UTF32: return DecodeUtf32(b, Utf32OrderOf(b, e.Order()) == Order::Big);
    case Kind::UTF32BE: return DecodeUtf32(b, true);
    case Kind::UTF32LE: return DecodeUtf32(b, false);
    case Kind::ANSI:
    case Kind::ASCII: {
        const bool ansi = e.GetKind() == Kind::ANSI;
        // One output unit per byte, so no truncate is needed.
        QString out(static_cast<qsizetype>(b.size()), Qt::Uninitialized);
        char16_t* o = reinterpret_cast<char16_t*>(out.data());
        // ANSI maps every byte through the table; ASCII turns each byte at or above 0x80 into
        // U+FFFD.
        for (std::uint8_t v : b) *o++ = ansi ? kAnsi[v] : (v < 0x80 ? char16_t(v) : kReplacement);
        return out;
    }
    }
    return {};
}

MemoryBlock EncodeText(QStringView text, const TextEncoding& e) {
    switch (e.GetKind()) {
    case Kind::None:
    case Kind::UTF8: return EncodeUtf8(text);
    case Kind::UTF16:
    case Kind::UTF16BE:
    // No mark is written; the byte order is whatever the encoding's Order() reports.
    case Kind::UTF16LE: return EncodeUtf16(text, e.Order() == Order::Big);
    case Kind::UTF32:
    case Kind::UTF32BE:
    case Kind::UTF32LE: return EncodeUtf32(text, e.Order() == Order::Big);
    case Kind::ANSI: return EncodeSingleByte(text, true);
    case Kind::ASCII: return EncodeSingleByte(text, false);
    }
    return MemoryBlock(0);
}

namespace {

// Put needs 4 free bytes per character, and PutAscii needs room for one code unit.
constexpr std::size_t kEncoderChunk = 64 * 1024;
// ASCII runs at least this long go to a single-byte sink as they are, not through the chunk.
constexpr std::size_t kDirectRun = 4096;

} // namespace

// Absent or UTF-8 targets pass bytes straight to the sink, so no chunk is allocated for them.
Utf8Encoder::Utf8Encoder(const TextEncoding& to, ByteSink sink)
    : to_(to), sink_(std::move(sink)), passThrough_(to.IsAbsent() || to.GetKind() == Kind::UTF8) {
    if (!passThrough_) out_ = std::make_unique<std::uint8_t[]>(kEncoderChunk);
}

// An empty chunk is never sent to the sink.
void Utf8Encoder::Flush() {
    if (used_) sink_({out_.get(), used_});
    used_ = 0;
}

void Utf8Encoder::Put(char32_t c) {
    // Four bytes is the most one character can take: a UTF-32 unit or a UTF-16 pair.
    if (used_ + 4 > kEncoderChunk) Flush();
    std::uint8_t* o = out_.get() + used_;
    const bool big = to_.Order() == Order::Big;
    switch (to_.GetKind()) {
    case Kind::UTF16:
    case Kind::UTF16BE:
    case Kind::UTF16LE: o = PutUtf16(c, big, o); break;
    case Kind::UTF32:
    case Kind::UTF32BE:
    case Kind::UTF32LE: o = PutUtf32(c, big, o); break;
    case Kind::ANSI:
    case Kind::ASCII: {
        const int b = SingleByteOf(c, to_.GetKind() == Kind::ANSI);
        // replaced_ counts the characters the single-byte targets could not hold and wrote as '?'.
        if (b < 0) ++replaced_;
        *o++ = static_cast<std::uint8_t>(b < 0 ? '?' : b);
        break;
    }
    case Kind::None:
    case Kind::UTF8: break;
    }
    used_ = static_cast<std::size_t>(o - out_.get());
}

void Utf8Encoder::PutAscii(const std::uint8_t* p, std::size_t n) {
    const int width = to_.CodeUnitSize();
    const bool big = to_.Order() == Order::Big;
    while (n) {
        // Flushes when not even one code unit fits, then copies as many whole units as fit.
        // Example: with 65534 bytes used and width 4, it flushes first.
        if (used_ + width > kEncoderChunk) Flush();
        const std::size_t take = std::min(n, (kEncoderChunk - used_) / width);
        std::uint8_t* o = out_.get() + used_;
        if (width == 1) {
            std::memcpy(o, p, take);
        } else {
            std::memset(o, 0, take * width);
            // Each ASCII byte is widened with zero bytes around it: 'A' at width 2 is 00 41
            // big-endian and 41 00 little-endian.
            for (std::size_t i = 0; i < take; ++i) o[i * width + (big ? width - 1 : 0)] = p[i];
        }
        used_ += take * width;
        p += take;
        n -= take;
    }
}

void Utf8Encoder::Write(std::span<const std::uint8_t> in) {
    if (passThrough_) {
        if (!in.empty()) sink_(in);
        return;
    }
    const std::uint8_t* p = in.data();
    const std::size_t n = in.size();
    std::size_t i = 0;
    // A character that the previous piece began.
    while (pendingLen_ && i < n) {
        // A non-continuation byte means the stashed sequence is ill-formed: it becomes one U+FFFD,
        // and this byte is left for the main loop.
        if (!IsUtf8Continuation(p[i])) {
            Put(kReplacement);
            pendingLen_ = 0;
            break;
        }
        pending_[pendingLen_++] = p[i++];
        char32_t c;
        // The stash is emitted once DecodeUtf8Char reports a complete character.
        if (DecodeUtf8Char(pending_, static_cast<std::size_t>(pendingLen_), c)) {
            Put(c);
            pendingLen_ = 0;
        }
    }
    while (i < n) {
        if (p[i] < 0x80) {
            const std::size_t run = SkipAscii(p, i, n) - i;
            // A long ASCII run is already valid ANSI or ASCII, so a one-byte target can take it
            // unchanged.
            if (run >= kDirectRun && to_.CodeUnitSize() == 1) {
                // ASCII is the same bytes in ANSI and ASCII: no copy through the chunk.
                Flush();
                sink_({p + i, run});
            } else {
                PutAscii(p + i, run);
            }
            i += run;
            continue;
        }
        char32_t c;
        const int used = DecodeUtf8Char(p + i, n - i, c);
        // A result of 0 is taken as a sequence cut off by the end of this piece; the rest is
        // stashed so the next Write can complete it.
        if (used == 0) {
            pendingLen_ = static_cast<int>(n - i);
            std::memcpy(pending_, p + i, n - i);
            return;
        }
        Put(c);
        i += static_cast<std::size_t>(used);
    }
}

// Must follow the last Write: an incomplete stashed sequence becomes one U+FFFD, and the partly
// filled chunk reaches the sink.
void Utf8Encoder::Finish() {
    if (passThrough_) return;
    if (pendingLen_) Put(kReplacement);
    pendingLen_ = 0;
    Flush();
}

String::String(MemoryBlock bytes, TextEncoding encoding) : bytes_(std::move(bytes)), encoding_(encoding) {}

String String::FromUtf8(std::string_view utf8) { return String(MemoryBlock::FromString(utf8), Encodings::UTF8()); }

String String::FromQString(QStringView text) { return String(EncodeUtf8(text), Encodings::UTF8()); }

// No encoding is set; conversions later read such bytes as UTF-8.
String String::FromBytes(std::string_view bytes) { return String(MemoryBlock::FromString(bytes)); }

// A String without bytes yields an empty block.
MemoryBlock String::ToMemoryBlock() const { return bytes_.IsPresent() ? bytes_ : MemoryBlock(0); }

String String::DefineEncoding(const TextEncoding& encoding) const {
    TextEncoding e = encoding;
    // The byte order of generic UTF-16 or UTF-32 is fixed now from a leading mark, falling back to
    // the order given.
    if (e.GetKind() == Kind::UTF16) e = TextEncoding(Kind::UTF16, Utf16OrderOf(bytes_.Span(), e.Order()));
    else if (e.GetKind() == Kind::UTF32) e = TextEncoding(Kind::UTF32, Utf32OrderOf(bytes_.Span(), e.Order()));
    return String(bytes_, e);
}

String String::ConvertEncoding(const TextEncoding& to) const {
    // Clears the encoding and keeps the bytes as they are.
    if (to.IsAbsent()) return String(bytes_);
    const TextEncoding from = encoding_.IsPresent() ? encoding_ : Encodings::UTF8();
    if (from.IsIdentical(to)) return String(bytes_, to);
    // All-ASCII bytes mean the same in every ASCII-compatible encoding, so they are reused without
    // decoding.
    if (IsAsciiCompatible(from) && IsAsciiCompatible(to) && AllAscii(View())) return String(bytes_, to);
    // Otherwise the text is decoded and encoded again; characters the target cannot hold become
    // '?'.
    return String(EncodeText(ToQString(), to), to);
}

QString String::ToQString() const { return DecodeText(bytes_.Span(), encoding_); }

std::string String::ToUtf8() const { return ConvertEncoding(Encodings::UTF8()).ToStdString(); }

namespace {
template <typename Map>
String MapCase(const String& s, Map byteMap, QString (QString::*qtMap)() const&) {
    // The ASCII path maps byte for byte, so the result keeps the same size and encoding.
    if (IsAsciiCompatible(s.Encoding()) && AllAscii(s.View())) {
        MemoryBlock out = MemoryBlock::Uninitialized(s.Size());
        std::uint8_t* o = out.MutableData();
        for (char c : s.View()) *o++ = static_cast<std::uint8_t>(byteMap(c));
        return String(out, s.Encoding());
    }
    // Qt's mapping may change the text's length, and re-encoding into the string's own encoding
    // writes '?' for anything that encoding cannot hold.
    const QString mapped = (s.ToQString().*qtMap)();
    return String(EncodeText(mapped, s.Encoding()), s.Encoding());
}
} // namespace

// Both sides must be ASCII-compatible and all ASCII for the bytes to be compared directly; any
// other pair is compared as decoded text.
bool String::EqualsIgnoreCase(const String& other) const {
    if (IsAsciiCompatible(encoding_) && IsAsciiCompatible(other.encoding_) && AllAscii(View())
        && AllAscii(other.View()))
        return AsciiEqualsIgnoreCase(View(), other.View());
    return platform::EqualsIgnoreCase(ToQString(), other.ToQString());
}

String String::Uppercase() const { return MapCase(*this, AsciiUpper, &QString::toUpper); }
String String::Lowercase() const { return MapCase(*this, AsciiLower, &QString::toLower); }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // Non-ASCII input is read as UTF-8, and the comparison is made by Qt.
    if (AllAscii(a) && AllAscii(b)) return AsciiEqualsIgnoreCase(a, b);
    return EqualsIgnoreCase(QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size())),
                            QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())));
}

bool EqualsIgnoreCase(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// False for U+FFFD and for controls, format characters, surrogates, private-use and unassigned
// code points, separators, and non-spacing or enclosing marks, none of which shows a glyph of its
// own.
bool IsVisibleCharacter(char32_t c) {
    const QChar::Category cat = QChar::category(c);
    return !(c == 0xFFFD || cat == QChar::Other_Control || cat == QChar::Other_Format ||
             cat == QChar::Other_Surrogate || cat == QChar::Other_PrivateUse || cat == QChar::Other_NotAssigned ||
             cat == QChar::Separator_Space || cat == QChar::Separator_Line || cat == QChar::Separator_Paragraph ||
             cat == QChar::Mark_NonSpacing || cat == QChar::Mark_Enclosing);
}

} // namespace platform
