/*
 * Holds the single table of codec rows, which pairs each Codec with its message name, menu
 * captions, operation tags and encode and decode functions. AllCodecs hands the table out in row
 * order, and Describe finds a row by id.
 */
#include "platform/codecs/Codecs.h"

#include <string_view>

namespace platform::codecs {

namespace {

// Base64 as mail and most tools write it: lines of 76 characters.
MemoryBlock Base64Wrapped(std::span<const std::uint8_t> data) { return EncodeBase64(data, kBase64MimeLineWidth); }

// The Base64 row points at Base64Wrapped, so its encoder takes one argument like the others and
// writes 76-character lines.
constexpr CodecInfo kCodecs[] = {
    {Codec::Base64, "Base64", "to BASE64", "to_base64", "from BASE64", "from_base64", &Base64Wrapped, &DecodeBase64},
    {Codec::Hex, "a hexadecimal digit", "to HEX", "to_hex", "from HEX", "from_hex", &EncodeHex, &DecodeHex},
    {Codec::QuotedPrintable, "quoted-printable", "to Quoted Printable text", "to_quoted", "from Quoted Printable text", "from_quoted", &EncodeQuotedPrintable,
     &DecodeQuotedPrintable},
    {Codec::Url, "URL-encoded", "to URL encoded text", "to_url", "from URL encoded text", "from_url", &EncodeURLComponent, &DecodeURLComponent},
};

} // namespace

std::span<const CodecInfo> AllCodecs() { return kCodecs; }

const CodecInfo& Describe(Codec id) {
    for (const CodecInfo& c : kCodecs)
        if (c.id == id) return c;
    // Falls back to the Base64 row, so a reference is returned even for an id without a row.
    return kCodecs[0]; // every Codec has its row
}

} // namespace platform::codecs
