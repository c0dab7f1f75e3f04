/*
 * Classifies a data block as binary or text, finds a leading byte-order mark, renders byte ranges
 * as hex, and picks a text encoding by trying a fixed cascade of validity tests. DetectEncoding
 * runs the cascade on every call. EncodingMemory first looks through a short list of recently seen
 * blocks keyed by block identity and size, so a block shown again skips the cascade. Both paths
 * end in Attach, which builds the returned text, encoding and name together.
 */
#include "workbench/TextDetection.h"

#include <algorithm>

#include "platform/data/ByteOrderMark.h"
#include "platform/data/Hex.h"

namespace tarnex {

using platform::MemoryBlock;
using platform::String;
using platform::TextEncoding;
namespace Encodings = platform::Encodings;

bool IsBinaryData(const MemoryBlock& data) {
    // A mark overrides the byte scan, so marked text whose bytes include zeros is not called
    // binary.
    if (HasBOM(data)) return false;
    if (data.IsAbsent()) return false;
    const std::size_t last = std::min<std::size_t>(data.Size(), 5001);
    const std::uint8_t* p = data.Data();
    for (std::size_t i = 0; i < last; ++i)
        if (p[i] <= 7) return true;
    return false;
}

bool HasBOM(const MemoryBlock& data) {
    // Four bytes or fewer are never treated as marked, even if they begin with a mark.
    if (data.IsAbsent() || data.Size() <= 4) return false;
    return platform::MarkAtStart(data.Span()) != platform::ByteOrderMark::None;
}

String GetBytesAsHex(const MemoryBlock& data, std::int64_t endIndex, std::int64_t startIndex) {
    if (data.IsAbsent()) return String::FromUtf8("");
    const std::int64_t size = static_cast<std::int64_t>(data.Size());
    // Clamping keeps both ends inside the data and the end no earlier than the start. For example,
    // start -3 and end 10 on 6 bytes give bytes 0 to 5, and an end below the start gives nothing.
    const std::int64_t from = std::clamp<std::int64_t>(startIndex, 0, size);
    const std::int64_t to = std::clamp<std::int64_t>(endIndex, from, size);
    return String::FromUtf8(platform::BytesToHex(data.Span().subspan(from, to - from)));
}

namespace {

// The encoding the cascade attaches to the text.
TextEncoding CascadeEncoding(const String& text) {
    struct Step {
        TextEncoding tested;
        TextEncoding attached;
    };
    // The first passing test wins, and each byte-order variant of UTF-16 or UTF-32 attaches its
    // generic scheme.
    const Step cascade[] = {
        {Encodings::UTF8(), Encodings::UTF8()},
        {Encodings::UTF16(), Encodings::UTF16()},
        {Encodings::UTF16BE(), Encodings::UTF16()},
        {Encodings::UTF16LE(), Encodings::UTF16()},
        {Encodings::UTF32(), Encodings::UTF32()},
        {Encodings::UTF32BE(), Encodings::UTF32()},
        {Encodings::UTF32LE(), Encodings::UTF32()},
        {Encodings::ANSI(), Encodings::ANSI()},
    };
    for (const Step& step : cascade)
        if (step.tested.IsValidData(text)) return step.attached;
    return Encodings::ASCII();
}

EncodingDetection Attach(const String& text, const TextEncoding& encoding) {
    const String attached = text.DefineEncoding(encoding);
    return {attached, attached.Encoding(), EncodingName(encoding)};
}

// Enough for the snapshots an Undo or two goes back to.
constexpr std::size_t kRemembered = 8;

} // namespace

EncodingDetection DetectEncoding(const String& text) { return Attach(text, CascadeEncoding(text)); }

EncodingDetection EncodingMemory::Detect(const String& text) {
    const MemoryBlock& bytes = text.Bytes();
    // Text that already has an encoding, or whose block is absent or whose source changed,
    // bypasses the memory entirely.
    const bool kept = text.Encoding().IsAbsent() && bytes.IsPresent() && !bytes.SourceChanged();
    if (!kept) return DetectEncoding(text);
    for (const Known& k : known_)
        if (k.size == bytes.Size() && bytes.Is(k.block)) return Attach(text, k.attached);
    const TextEncoding attached = CascadeEncoding(text);
    // Entries whose block has expired are purged first, and then the oldest is evicted once eight
    // are held, so the list never exceeds eight.
    std::erase_if(known_, [](const Known& k) { return k.block.expired(); });
    if (known_.size() >= kRemembered) known_.erase(known_.begin());
    known_.push_back({bytes.Id(), bytes.Size(), attached});
    return Attach(text, attached);
}

String EncodingName(const TextEncoding& encoding) {
    if (encoding.GetKind() == TextEncoding::Kind::UTF8) return String::FromUtf8("UTF8");
    if (encoding.IsUtf16()) return String::FromUtf8("UTF16");
    if (encoding.IsUtf32()) return String::FromUtf8("UTF32");
    if (encoding.GetKind() == TextEncoding::Kind::ANSI) return String::FromUtf8("ANSI");
    return String::FromUtf8("ASCII");
}

} // namespace tarnex
