// The bytes that stand for a shown text: its characters in the window's
// encoding, with the byte-order mark that the loaded text had (or that the
// encoding needs to be read back), and the text's own line ends. Saving,
// encoding, hashing and the footer's byte count all take them from here, so
// they cannot disagree; the text itself is read in pieces, never copied whole.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "platform/data/ByteSink.h"
#include "platform/data/MemoryBlock.h"
#include "platform/data/TextEncoding.h"

namespace tarnex {

// What is known of a shown text without a copy of it.
struct ShownText {
    std::uint64_t bytes = 0;      // UTF-8
    std::uint64_t units = 0;      // UTF-16 code units
    std::uint64_t characters = 0; // code points
    bool startsWithMark = false;  // begins with U+FEFF
    std::function<void(const platform::ByteSink&)> read; // its UTF-8 bytes, in order
};

struct TextBytesRule {
    platform::TextEncoding encoding;
    bool loadedMark = false; // the text was loaded with a byte-order mark
};

// The encoding's byte-order mark; empty for encodings that have none (ANSI, ASCII).
std::string_view MarkOf(const platform::TextEncoding& encoding);
// True for the UTF-16 and UTF-32 schemes: without a mark their text is not read back as such.
bool NeedsMark(const platform::TextEncoding& encoding);
// True when `bytes` begin with `encoding`'s mark.
bool StartsWithMark(std::span<const std::uint8_t> bytes, const platform::TextEncoding& encoding);

// The number of bytes WriteTextBytes hands over, from the text's counts alone.
std::uint64_t TextBytesSize(const ShownText& text, const TextBytesRule& rule);
// Hands the bytes to `sink` in pieces; gives the number of characters written as "?".
std::uint64_t WriteTextBytes(const ShownText& text, const TextBytesRule& rule, const platform::ByteSink& sink);
// The bytes as one new block.
platform::MemoryBlock TextBytes(const ShownText& text, const TextBytesRule& rule);

} // namespace tarnex
