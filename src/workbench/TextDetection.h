// What the data buffer holds: binary or text, a byte-order mark, and the text
// encoding, by the fixed rules the main window shows its buffer with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/data/MemoryBlock.h"
#include "platform/data/String.h"
#include "platform/data/TextEncoding.h"

namespace tarnex {

// True when one of the first 5,001 bytes (indexes 0 to 5000) has a value of 0
// to 7, unless the data starts with a byte-order mark. Absent or empty data is
// not binary.
bool IsBinaryData(const platform::MemoryBlock& data);

// True when data of more than four bytes starts with EF BB BF, FE FF, FF FE
// (which FF FE 00 00 also starts with) or 00 00 FE FF.
bool HasBOM(const platform::MemoryBlock& data);

// The bytes from `startIndex` up to but not including `endIndex`, two upper-case
// digits each; empty for absent data. Indexes outside the data are left out.
platform::String GetBytesAsHex(const platform::MemoryBlock& data, std::int64_t endIndex, std::int64_t startIndex);

struct EncodingDetection {
    platform::String text;           // the same bytes, with `encoding` attached
    platform::TextEncoding encoding; // what the text is now read in (a UTF-16/32 scheme remembers its mark's order)
    platform::String name;           // "UTF8", "UTF16", "UTF32", "ANSI" or "ASCII"
};

// The encoding cascade: the first passing validity test of UTF-8, UTF-16 (the
// scheme, then big- and little-endian), UTF-32 (likewise) and ANSI decides; a
// UTF-16 or UTF-32 pass attaches the scheme; ASCII when none passes.
EncodingDetection DetectEncoding(const platform::String& text);

// DetectEncoding that remembers its answer for the last few blocks it was asked
// about: a block shown again (by Undo) is not read through again. Only text
// without an encoding of its own is remembered, by the identity of its block,
// and not once the file it is read from has changed.
class EncodingMemory {
public:
    EncodingDetection Detect(const platform::String& text);

private:
    struct Known {
        platform::MemoryBlock::Identity block;
        std::size_t size = 0;
        platform::TextEncoding attached;
    };
    std::vector<Known> known_;
};

// The name the footer shows for an encoding: "UTF8", "UTF16", "UTF32", "ANSI" or "ASCII".
platform::String EncodingName(const platform::TextEncoding& encoding);

} // namespace tarnex
