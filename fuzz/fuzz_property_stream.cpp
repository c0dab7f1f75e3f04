// Layout property streams: the reader never reads past the end, stops with an
// error naming an offset inside the stream, and every stream it accepts
// re-encodes to exactly the bytes it was given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "layout/StreamEncoder.h"
#include "platform/data/PropertyStream.h"

namespace {

// Maps a layout value type to the reader's property type one for one; a value outside the listed
// enumerators falls through the switch and reads as String.
platform::PropertyType TypeOf(tarnex::layout::ValueType type) {
    using V = tarnex::layout::ValueType;
    using P = platform::PropertyType;
    switch (type) {
    case V::Boolean: return P::Boolean;
    case V::Integer: return P::Integer;
    case V::EnumInteger: return P::EnumInteger;
    case V::EnumByte: return P::EnumByte;
    case V::Single: return P::Single;
    case V::Double: return P::Double;
    case V::Color: return P::Color;
    case V::String: return P::String;
    }
    return P::String;
}

// Writes the low `width` bytes of `value`, least significant first; for example, 0x0102 at width 4
// gives the bytes 02 01 00 00.
void PutLE(std::string& out, std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i)
        out.push_back(static_cast<char>(value >> (8 * i)));
}

// Rebuilds an entry's bytes as its name, one space, then the value: one byte for Boolean and
// EnumByte, eight for Integer and EnumInteger, four for Single and Color, eight for Double, and
// for String a four-byte length followed by the text. The round-trip checks below only pass if
// this layout matches the reader's byte for byte.
void Encode(std::string& out, const platform::PropertyEntry& entry) {
    out.append(entry.name);
    out.push_back(' ');
    switch (entry.type) {
    case platform::PropertyType::Boolean: out.push_back(std::get<bool>(entry.value) ? 1 : 0); break;
    case platform::PropertyType::EnumByte: PutLE(out, std::uint64_t(std::get<std::int64_t>(entry.value)), 1); break;
    case platform::PropertyType::Integer:
    case platform::PropertyType::EnumInteger: PutLE(out, std::uint64_t(std::get<std::int64_t>(entry.value)), 8); break;
    // The float's bit pattern is copied through memcpy, so NaN payloads and the sign of zero reach
    // the output as they were read.
    case platform::PropertyType::Single: {
        std::uint32_t bits;
        const float f = std::get<float>(entry.value);
        std::memcpy(&bits, &f, 4);
        PutLE(out, bits, 4);
        break;
    }
    case platform::PropertyType::Double: {
        std::uint64_t bits;
        const double d = std::get<double>(entry.value);
        std::memcpy(&bits, &d, 8);
        PutLE(out, bits, 8);
        break;
    }
    case platform::PropertyType::Color: PutLE(out, std::get<platform::Color>(entry.value).value, 4); break;
    case platform::PropertyType::String: {
        const std::string_view text = std::get<std::string_view>(entry.value);
        PutLE(out, text.size(), 4);
        out.append(text);
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Only names the layout declares get a type; any other name gives no type.
    auto lookup = [](std::string_view name) -> std::optional<platform::PropertyType> {
        if (const auto* declaration = tarnex::layout::FindProperty(name))
            return TypeOf(declaration->type);
        return std::nullopt;
    };
    // Grows with each accepted entry, so it always holds the re-encoding of everything read so
    // far.
    std::string reencoded;
    std::size_t lastOffset = 0;
    // Each entry's offset must not fall below the previous one and must lie inside the stream.
    const auto error = platform::ReadPropertyStream("fuzz", bytes, lookup, [&](const platform::PropertyEntry& entry) {
        if (entry.offset < lastOffset || entry.offset >= size)
            std::abort();
        lastOffset = entry.offset;
        Encode(reencoded, entry);
    });
    // On an error, the entries already delivered must re-encode to a prefix of the input.
    if (error) {
        // The error offset may equal the size (a fault at the very end of the data) but never
        // exceed it, and the error must carry the stream name passed in.
        if (error->offset > size || error->stream != "fuzz")
            std::abort();
        // Everything before the fault was read as it stands.
        if (bytes.substr(0, reencoded.size()) != reencoded)
            std::abort();
    } else if (reencoded != bytes) {
        // A stream read without error must re-encode to exactly its input, so no byte was skipped
        // or added.
        std::abort();
    }
    return 0;
}
