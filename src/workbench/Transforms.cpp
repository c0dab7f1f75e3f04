#include "workbench/Transforms.h"

#include "platform/codecs/Codecs.h"
#include "platform/crypto/Digest.h"
#include "platform/data/AsciiCase.h"

#include <string>

namespace tarnex {

namespace {

using platform::MemoryBlock;
using platform::codecs::DecodeResult;
using platform::crypto::Algorithm;
using Bytes = std::span<const std::uint8_t>;

// Digest bytes as lower-case hexadecimal text.
template <Algorithm A>
MemoryBlock HashText(Bytes data) {
    static constexpr char kDigits[] = "0123456789abcdef";
    const MemoryBlock digest = platform::crypto::Hash(A, data);
    MemoryBlock text = MemoryBlock::Uninitialized(digest.Size() * 2);
    std::uint8_t* out = text.MutableData();
    for (std::uint8_t b : digest.Span()) {
        *out++ = static_cast<std::uint8_t>(kDigits[b >> 4]);
        *out++ = static_cast<std::uint8_t>(kDigits[b & 15]);
    }
    return text;
}

MemoryBlock Base64Wrapped(Bytes data) {
    return platform::codecs::EncodeBase64(data, platform::codecs::kBase64MimeLineWidth);
}

constexpr Transform Encoder(std::string_view tag, std::string_view caption, MemoryBlock (*f)(Bytes)) {
    return {TransformKind::Encode, tag, caption, f, nullptr};
}
constexpr Transform Decoder(std::string_view tag, std::string_view caption, DecodeResult (*f)(Bytes)) {
    return {TransformKind::Decode, tag, caption, nullptr, f};
}
constexpr Transform Digest(std::string_view tag, std::string_view caption, MemoryBlock (*f)(Bytes)) {
    return {TransformKind::Hash, tag, caption, f, nullptr};
}

constexpr Transform kTransforms[] = {
    Digest("to_crc32", "CRC32", &HashText<Algorithm::Crc32>),
    Digest("to_md5", "MD5", &HashText<Algorithm::Md5>),
    Digest("to_sha1", "SHA-1", &HashText<Algorithm::Sha1>),
    Digest("to_sha256", "SHA-2 256", &HashText<Algorithm::Sha256>),
    Digest("to_SHA3_256", "SHA-3 256", &HashText<Algorithm::Sha3_256>),
    Digest("to_sha512", "SHA-2 512", &HashText<Algorithm::Sha512>),
    Digest("to_SHA3_512", "SHA-3 512", &HashText<Algorithm::Sha3_512>),
    Encoder("to_base64", "to BASE64", &Base64Wrapped),
    Encoder("to_hex", "to HEX", &platform::codecs::EncodeHex),
    Encoder("to_quoted", "to Quoted Printable text", &platform::codecs::EncodeQuotedPrintable),
    Encoder("to_url", "to URL encoded text", &platform::codecs::EncodeURLComponent),
    Decoder("from_base64", "from BASE64", &platform::codecs::DecodeBase64),
    Decoder("from_hex", "from HEX", &platform::codecs::DecodeHex),
    Decoder("from_quoted", "from Quoted Printable text", &platform::codecs::DecodeQuotedPrintable),
    Decoder("from_url", "from URL encoded text", &platform::codecs::DecodeURLComponent),
};

// A present block even where a producer had nothing to write.
MemoryBlock Present(MemoryBlock b) { return b.IsPresent() ? b : MemoryBlock(0); }

} // namespace

std::span<const Transform> Transforms() { return kTransforms; }

const Transform* FindTransform(TransformKind kind, std::string_view tag) {
    // Tags are ASCII identifiers, so ASCII folding is all the comparison needs.
    for (const Transform& t : kTransforms)
        if (t.kind == kind && platform::AsciiEqualsIgnoreCase(t.tag, tag)) return &t;
    return nullptr;
}

MemoryBlock EncodeData(std::string_view tag, const MemoryBlock& data) {
    const Transform* t = FindTransform(TransformKind::Encode, tag);
    return t ? Present(t->make(data.Span())) : MemoryBlock();
}

DecodeResult DecodeData(std::string_view tag, const platform::String& text, const platform::TextEncoding&) {
    const Transform* t = FindTransform(TransformKind::Decode, tag);
    if (!t) return DecodeResult::Success(MemoryBlock(0));
    // The encoded forms are ASCII; in UTF-16 or UTF-32 their characters are not
    // single bytes, so those texts are read by character.
    const auto& enc = text.Encoding();
    DecodeResult r = [&] {
        if (enc.IsUtf16() || enc.IsUtf32()) {
            const std::string utf8 = text.ToUtf8();
            return t->decode({reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size()});
        }
        return t->decode(text.Bytes().Span());
    }();
    return r.Ok() ? DecodeResult::Success(Present(r.Bytes())) : r;
}

MemoryBlock HashData(std::string_view tag, const MemoryBlock& data) {
    const Transform* t = FindTransform(TransformKind::Hash, tag);
    return t ? t->make(data.Span()) : MemoryBlock();
}

} // namespace tarnex
