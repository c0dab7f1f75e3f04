// Encode, decode and hash by operation tag. The operations are the rows of
// the digest table and of the codec table (tag, caption, function); the menus,
// the dispatch, the tests and the benchmarks all walk them. Tags are matched
// without regard to letter case.
#pragma once

#include "platform/codecs/DecodeResult.h"
#include "platform/crypto/Digest.h"
#include "platform/data/ByteSink.h"
#include "platform/data/MemoryBlock.h"
#include "platform/data/String.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace tarnex {

enum class TransformKind { Encode, Decode, Hash };

struct Transform {
    TransformKind kind;
    std::string_view tag;      // as the drop-down menus carry it, e.g. "to_sha1", "to_SHA3_256"
    std::string_view caption;  // the menu entry's text, e.g. "SHA-3 256"
    // Encode: the encoded text.
    platform::MemoryBlock (*encode)(std::span<const std::uint8_t> data) = nullptr;
    // Decode: the bytes that the text stands for, or where and why it is not valid.
    platform::codecs::DecodeResult (*decode)(std::span<const std::uint8_t> text) = nullptr;
    // Hash: the digest it shows.
    platform::crypto::Algorithm digest = platform::crypto::Algorithm::Crc32;
};

// Every operation: hash rows, then encode rows, then decode rows, each in menu order.
std::span<const Transform> Transforms();

// What a click on the Encode, Decode or Hash button itself (not an entry of its menu) runs.
const Transform& DefaultTransform(TransformKind kind);

// The row of `kind` whose tag equals `tag` without regard to letter case; nullptr when none does.
const Transform* FindTransform(TransformKind kind, std::string_view tag);

// A new block of the encoded text of `data`; an absent block when `tag` names no encoding.
platform::MemoryBlock EncodeData(std::string_view tag, const platform::MemoryBlock& data);

// The bytes that `text` stands for, or the decoder's error with its position.
// A tag that names no decoding gives empty bytes. Text held in UTF-16 or
// UTF-32 is decoded by its characters. A leading byte-order mark is no part
// of the encoded text.
platform::codecs::DecodeResult DecodeData(std::string_view tag, const platform::String& text);

// A new block of the digest of `data` as lower-case hexadecimal text; an absent
// block when `tag` names no digest.
platform::MemoryBlock HashData(std::string_view tag, const platform::MemoryBlock& data);
// The same for bytes that `produce` hands over in pieces.
platform::MemoryBlock HashData(std::string_view tag, const std::function<void(const platform::ByteSink&)>& produce);

// A decoding error of `text` (as given to DecodeData) as the user sees it: the
// character at fault, a control or invisible one by its code (U+00A0), and its
// position counted in characters from 1, after any byte-order mark.
std::string DecodeErrorMessage(const platform::codecs::DecodeError& error, const platform::String& text);

} // namespace tarnex
