#include "workbench/Transforms.h"

#include "platform/codecs/Codecs.h"
#include "platform/crypto/Digest.h"
#include "platform/data/AsciiCase.h"
#include "platform/data/ByteOrderMark.h"
#include "platform/data/Hex.h"
#include "platform/data/Utf8.h"

#include <cstdio>
#include <string>
#include <vector>

namespace tarnex {

namespace {

using platform::MemoryBlock;
using platform::codecs::DecodeResult;
using platform::crypto::Algorithm;
using Bytes = std::span<const std::uint8_t>;

// Digest bytes as lower-case hexadecimal text.
MemoryBlock DigestText(const MemoryBlock& digest) {
    return MemoryBlock::FromString(platform::BytesToHex(digest.Span(), platform::HexCase::Lower));
}

// What the buttons themselves run: MD5, and Base64 (the first codec).
constexpr Algorithm kButtonDigest = Algorithm::Md5;
constexpr std::size_t kButtonCodec = 0;

std::vector<Transform> MakeTransforms() {
    std::vector<Transform> all;
    for (const platform::crypto::DigestAlgorithm& a : platform::crypto::Algorithms())
        all.push_back({TransformKind::Hash, a.tag, a.caption, nullptr, nullptr, a.id});
    for (const platform::codecs::CodecInfo& c : platform::codecs::AllCodecs())
        all.push_back({TransformKind::Encode, c.encodeTag, c.encodeCaption, c.encode, nullptr});
    for (const platform::codecs::CodecInfo& c : platform::codecs::AllCodecs())
        all.push_back({TransformKind::Decode, c.decodeTag, c.decodeCaption, nullptr, c.decode});
    return all;
}

// A present block even where a producer had nothing to write.
MemoryBlock Present(MemoryBlock b) { return b.IsPresent() ? b : MemoryBlock(0); }

// The characters a decoder reads: UTF-8, without a leading byte-order mark.
// `utf8` keeps the converted text alive where one was needed.
Bytes EncodedText(const platform::String& text, std::string& utf8) {
    const auto& enc = text.Encoding();
    Bytes bytes = text.Bytes().Span();
    if (enc.IsPresent() && enc.GetKind() != platform::TextEncoding::Kind::UTF8) {
        // The encoded forms are ASCII; in other encodings their characters are not
        // single bytes (UTF-16, UTF-32) or not UTF-8, so those texts are read by character.
        utf8 = text.ToUtf8();
        bytes = {reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size()};
    }
    if (platform::MarkAtStart(bytes) == platform::ByteOrderMark::Utf8)
        bytes = bytes.subspan(platform::MarkBytes(platform::ByteOrderMark::Utf8).size());
    return bytes;
}

// How the message names a character: quoted when it shows, by its code when it
// is a control or invisible character.
std::string ShownCharacter(char32_t c) {
    if (!platform::IsVisibleCharacter(c)) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
        return code;
    }
    std::string quoted = "'";
    platform::AppendUtf8(quoted, c);
    return quoted + "'";
}

} // namespace

std::span<const Transform> Transforms() {
    static const std::vector<Transform> all = MakeTransforms();
    return all;
}

const Transform& DefaultTransform(TransformKind kind) {
    const platform::codecs::CodecInfo& codec = platform::codecs::AllCodecs()[kButtonCodec];
    const std::string_view tag = kind == TransformKind::Hash     ? platform::crypto::Describe(kButtonDigest).tag
                                 : kind == TransformKind::Encode ? codec.encodeTag
                                                                 : codec.decodeTag;
    return *FindTransform(kind, tag);
}

const Transform* FindTransform(TransformKind kind, std::string_view tag) {
    // Tags are ASCII identifiers, so ASCII folding is all the comparison needs.
    for (const Transform& t : Transforms())
        if (t.kind == kind && platform::AsciiEqualsIgnoreCase(t.tag, tag)) return &t;
    return nullptr;
}

MemoryBlock EncodeData(std::string_view tag, const MemoryBlock& data) {
    const Transform* t = FindTransform(TransformKind::Encode, tag);
    return t ? Present(t->encode(data.Span())) : MemoryBlock();
}

DecodeResult DecodeData(std::string_view tag, const platform::String& text) {
    const Transform* t = FindTransform(TransformKind::Decode, tag);
    if (!t) return DecodeResult::Success(MemoryBlock(0));
    std::string converted;
    DecodeResult r = t->decode(EncodedText(text, converted));
    return r.Ok() ? DecodeResult::Success(Present(r.Bytes())) : r;
}

std::string DecodeErrorMessage(const platform::codecs::DecodeError& error, const platform::String& text) {
    std::string converted;
    const Bytes input = EncodedText(text, converted);
    std::size_t at = std::min(error.position, input.size());
    while (at > 0 && at < input.size() && platform::IsUtf8Continuation(input[at])) --at; // the start of its character
    std::uint64_t characters = 0;
    for (std::size_t i = 0; i < at; ++i) characters += !platform::IsUtf8Continuation(input[i]);
    char32_t c = platform::kReplacementCharacter;
    if (at < input.size()) platform::DecodeUtf8Char(input.data() + at, input.size() - at, c);
    return error.Message(ShownCharacter(c), characters + 1);
}

MemoryBlock HashData(std::string_view tag, const MemoryBlock& data) {
    const Transform* t = FindTransform(TransformKind::Hash, tag);
    return t ? DigestText(platform::crypto::Hash(t->digest, data.Span())) : MemoryBlock();
}

MemoryBlock HashData(std::string_view tag, const std::function<void(const platform::ByteSink&)>& produce) {
    const Transform* t = FindTransform(TransformKind::Hash, tag);
    if (!t) return MemoryBlock();
    platform::crypto::Hasher hasher(t->digest);
    produce([&](std::span<const std::uint8_t> piece) { hasher.Update(piece); });
    return DigestText(hasher.Final());
}

} // namespace tarnex
