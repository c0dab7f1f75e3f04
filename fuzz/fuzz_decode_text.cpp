// Decoding text held in UTF-16 or UTF-32: the result (bytes, or error, its
// position and its message) is that of the same characters held in UTF-8, in
// every byte order, with or without a byte-order mark, for every decoding. Bytes that are not
// valid in the encoding at all must not crash the decoders either.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CodecFuzz.h"
#include "platform/data/String.h"
#include "platform/data/TextEncoding.h"
#include "workbench/Transforms.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace platform;
    static const std::vector<const tarnex::Transform*> decoders = [] {
        std::vector<const tarnex::Transform*> v;
        for (const tarnex::Transform& t : tarnex::Transforms())
            if (t.kind == tarnex::TransformKind::Decode) v.push_back(&t);
        return v;
    }();
    const TextEncoding wide[] = {Encodings::UTF16(), Encodings::UTF16BE(), Encodings::UTF16LE(),
                                 Encodings::UTF32(), Encodings::UTF32BE(), Encodings::UTF32LE()};

    FuzzedDataProvider in(data, size);
    const tarnex::Transform& decoder = *decoders[in.ConsumeIntegralInRange<std::size_t>(0, decoders.size() - 1)];
    const TextEncoding& encoding = wide[in.ConsumeIntegralInRange<std::size_t>(0, std::size(wide) - 1)];
    const bool mark = in.ConsumeBool();
    const bool raw = in.ConsumeBool();
    const std::string rest = in.ConsumeRemainingBytesAsString();

    if (raw) { // the bytes as they come, valid or not
        (void)tarnex::DecodeData(decoder.tag, String(MemoryBlock::FromString(rest)).DefineEncoding(encoding));
        return 0;
    }
    QString characters = QString::fromUtf8(rest.data(), static_cast<qsizetype>(rest.size()));
    if (mark) characters.prepend(QChar(0xFEFF));
    // Without a mark, a scheme's text that begins with U+FFFE reads as marked
    // in the other order: such a text cannot be held that way at all.
    else if (encoding.IsScheme() && characters.startsWith(QChar(0xFFFE))) return 0;
    // A scheme without a mark reads little-endian; with one, the mark's order.
    const String held = String(EncodeText(characters, encoding)).DefineEncoding(encoding);
    fuzzing::Require(held.ToQString() == characters);
    const String utf8 = String::FromQString(characters);
    const codecs::DecodeResult expected = tarnex::DecodeData(decoder.tag, utf8);
    const codecs::DecodeResult got = tarnex::DecodeData(decoder.tag, held);
    fuzzing::Require(fuzzing::SameResult(got, expected));
    if (!got.Ok()) {
        fuzzing::Require(got.Error().position < utf8.Size());
        const std::string message = tarnex::DecodeErrorMessage(got.Error(), held);
        fuzzing::Require(!message.empty() && message == tarnex::DecodeErrorMessage(got.Error(), utf8));
    }
    return 0;
}
