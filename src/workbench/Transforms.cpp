#include "workbench/Transforms.h"

#include "platform/codecs/Codecs.h"
#include "platform/crypto/Digest.h"
#include "platform/data/AsciiCase.h"

#include <cstdio>
#include <string>

#include <QString>

namespace tarnex {

namespace {

using platform::MemoryBlock;
using platform::codecs::DecodeResult;
using platform::crypto::Algorithm;
using Bytes = std::span<const std::uint8_t>;

// Digest bytes as lower-case hexadecimal text.
MemoryBlock DigestText(const MemoryBlock& digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    MemoryBlock text = MemoryBlock::Uninitialized(digest.Size() * 2);
    std::uint8_t* out = text.MutableData();
    for (std::uint8_t b : digest.Span()) {
        *out++ = static_cast<std::uint8_t>(kDigits[b >> 4]);
        *out++ = static_cast<std::uint8_t>(kDigits[b & 15]);
    }
    return text;
}

template <Algorithm A>
MemoryBlock HashText(Bytes data) {
    return DigestText(platform::crypto::Hash(A, data));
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
template <Algorithm A>
constexpr Transform Digest(std::string_view tag, std::string_view caption) {
    return {TransformKind::Hash, tag, caption, &HashText<A>, nullptr, A};
}

constexpr Transform kTransforms[] = {
    Digest<Algorithm::Crc32>("to_crc32", "CRC32"),
    Digest<Algorithm::Md5>("to_md5", "MD5"),
    Digest<Algorithm::Sha1>("to_sha1", "SHA-1"),
    Digest<Algorithm::Sha256>("to_sha256", "SHA-2 256"),
    Digest<Algorithm::Sha3_256>("to_SHA3_256", "SHA-3 256"),
    Digest<Algorithm::Sha512>("to_sha512", "SHA-2 512"),
    Digest<Algorithm::Sha3_512>("to_SHA3_512", "SHA-3 512"),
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
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) bytes = bytes.subspan(3);
    return bytes;
}

// How the message names a character: quoted when it shows, by its code when it
// is a control or invisible character.
std::string ShownCharacter(char32_t c) {
    const QChar::Category cat = QChar::category(c);
    const bool invisible = c == 0xFFFD || cat == QChar::Other_Control || cat == QChar::Other_Format ||
                           cat == QChar::Other_Surrogate || cat == QChar::Other_PrivateUse ||
                           cat == QChar::Other_NotAssigned || cat == QChar::Separator_Space ||
                           cat == QChar::Separator_Line || cat == QChar::Separator_Paragraph ||
                           cat == QChar::Mark_NonSpacing || cat == QChar::Mark_Enclosing;
    if (invisible) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
        return code;
    }
    const char32_t one[1] = {c};
    return "'" + QString::fromUcs4(one, 1).toStdString() + "'";
}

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
    std::string converted;
    DecodeResult r = t->decode(EncodedText(text, converted));
    return r.Ok() ? DecodeResult::Success(Present(r.Bytes())) : r;
}

std::string DecodeErrorMessage(const platform::codecs::DecodeError& error, const platform::String& text) {
    std::string converted;
    const Bytes input = EncodedText(text, converted);
    std::size_t at = std::min(error.position, input.size());
    while (at > 0 && at < input.size() && (input[at] & 0xC0) == 0x80) --at; // the start of its character
    std::uint64_t characters = 0;
    for (std::size_t i = 0; i < at; ++i) characters += (input[i] & 0xC0) != 0x80;
    char32_t c = 0xFFFD;
    if (at < input.size()) {
        const QString one = QString::fromUtf8(reinterpret_cast<const char*>(input.data() + at),
                                              static_cast<qsizetype>(std::min<std::size_t>(4, input.size() - at)));
        if (!one.isEmpty()) c = one.at(0).isHighSurrogate() && one.size() > 1
                                    ? QChar::surrogateToUcs4(one.at(0), one.at(1))
                                    : one.at(0).unicode();
    }
    return error.Message(ShownCharacter(c), characters + 1);
}

MemoryBlock HashData(std::string_view tag, const MemoryBlock& data) {
    const Transform* t = FindTransform(TransformKind::Hash, tag);
    return t ? t->make(data.Span()) : MemoryBlock();
}

MemoryBlock HashData(std::string_view tag, const std::function<void(const platform::ByteSink&)>& produce) {
    const Transform* t = FindTransform(TransformKind::Hash, tag);
    if (!t) return MemoryBlock();
    platform::crypto::Hasher hasher(t->digest);
    produce([&](std::span<const std::uint8_t> piece) { hasher.Update(piece); });
    return DigestText(hasher.Final());
}

} // namespace tarnex
