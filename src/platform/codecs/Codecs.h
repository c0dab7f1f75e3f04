// The encoding library: Base64, hexadecimal, quoted-printable and URL. One
// table lists every codec with its captions and operation tags; the
// transforms, their menus and the tests iterate it, so a new codec is one
// more row.
#pragma once

#include "platform/codecs/Base64.h"
#include "platform/codecs/DecodeResult.h"
#include "platform/codecs/Hex.h"
#include "platform/codecs/QuotedPrintable.h"
#include "platform/codecs/Url.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace platform::codecs {

struct CodecInfo {
    Codec id;
    std::string_view textName;      // what messages call its text: "... is not Base64"
    std::string_view encodeCaption; // as menus show it, e.g. "to BASE64"
    std::string_view encodeTag;     // the operation tag that selects the encoder, e.g. "to_base64"
    std::string_view decodeCaption; // e.g. "from BASE64"
    std::string_view decodeTag;     // e.g. "from_base64"
    MemoryBlock (*encode)(std::span<const std::uint8_t> data);
    DecodeResult (*decode)(std::span<const std::uint8_t> text);
};

// Every codec, in menu order.
std::span<const CodecInfo> AllCodecs();
const CodecInfo& Describe(Codec id);

} // namespace platform::codecs
