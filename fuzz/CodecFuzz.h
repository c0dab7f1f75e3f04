// Shared body of the codec fuzz targets. Decoding arbitrary text never crashes
// and every CPU tier gives the plain tier's bytes or error; every tier's encoder
// writes the plain tier's text, text of the codec's form, that decodes back.
#pragma once

#include "platform/codecs/Codecs.h"
#include "platform/data/Cpu.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

namespace fuzzing {

using platform::MemoryBlock;
using platform::codecs::DecodeResult;
using Text = std::string_view;

inline void Require(bool ok) {
    if (!ok) std::abort();
}

inline bool SameResult(const DecodeResult& a, const DecodeResult& b) {
    if (a.Ok() != b.Ok()) return false;
    return a.Ok() ? a.Bytes().ContentEquals(b.Bytes()) : a.Error() == b.Error();
}

template <typename Encode, typename Decode, typename WellFormed>
void CheckCodec(const std::uint8_t* data, std::size_t size, Encode encode, Decode decode, WellFormed wellFormed) {
    using platform::cpu::Tier;
    const std::span<const std::uint8_t> input(data, size);
    const MemoryBlock original = MemoryBlock::FromBytes(data, size);

    platform::cpu::SetTier(Tier::Plain);
    const DecodeResult plainDecoded = decode(input);
    Require(plainDecoded.Ok() || plainDecoded.Error().position < size);
    const MemoryBlock plainText = encode(input);
    wellFormed(plainText.View());

    for (const Tier tier : platform::cpu::kTiers) {
        if (!platform::cpu::SetTier(tier)) continue;
        Require(SameResult(decode(input), plainDecoded));
        Require(tier == Tier::Plain || encode(input).ContentEquals(plainText));
        const DecodeResult back = decode(plainText.Span());
        Require(back.Ok() && back.Bytes().ContentEquals(original));
    }
    platform::cpu::SetTier(platform::cpu::BestTier());
}

// The lines of `text` split at CR LF; `line` gets each, `last` tells the final one.
template <typename Line>
void ForEachLine(Text text, Line line) {
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find("\r\n", start);
        const bool last = end == Text::npos;
        line(text.substr(start, last ? Text::npos : end - start), last);
        if (last) return;
        start = end + 2;
    }
}

inline bool IsHexDigitUpper(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// Base64 in lines of exactly `width` characters (0: one line), the last one
// shorter or equal and not empty, padding only at the very end.
inline void CheckBase64Form(Text text, std::size_t width) {
    if (text.empty()) return;
    std::size_t chars = 0, pads = 0;
    ForEachLine(text, [&](Text line, bool last) {
        Require(!line.empty());
        if (width) Require(last ? line.size() <= width : line.size() == width);
        else Require(last);
        for (const char c : line) {
            const bool digit = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+'
                               || c == '/';
            Require(c == '=' ? true : digit && pads == 0);
            pads += c == '=';
            ++chars;
        }
    });
    Require(chars % 4 == 0 && pads <= 2);
}

// Two upper-case digits per byte.
inline void CheckHexForm(Text text) {
    Require(text.size() % 2 == 0);
    for (const char c : text) Require(IsHexDigitUpper(c));
}

// Unreserved characters and "%" with two upper-case digits.
inline void CheckUrlForm(Text text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            Require(i + 2 < text.size() && IsHexDigitUpper(text[i + 1]) && IsHexDigitUpper(text[i + 2]));
            i += 2;
            continue;
        }
        Require((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
                || c == '_' || c == '~');
    }
}

// Lines of at most 76 characters, printable ASCII, blanks and tabs only, no
// blank at a line's end; "=" only before two upper-case digits or as the last
// character (a soft break, never on the last line).
inline void CheckQuotedPrintableForm(Text text) {
    ForEachLine(text, [](Text line, bool last) {
        Require(line.size() <= 76);
        if (!line.empty()) Require(line.back() != ' ' && line.back() != '\t');
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            Require((c >= 33 && c <= 126) || c == ' ' || c == '\t');
            if (c != '=') continue;
            if (i + 1 == line.size()) {
                Require(!last);
            } else {
                Require(i + 2 < line.size() && IsHexDigitUpper(line[i + 1]) && IsHexDigitUpper(line[i + 2]));
                i += 2;
            }
        }
    });
}

} // namespace fuzzing
