/*
 * Works out the bytes of a shown text in a chosen encoding, deciding whether a byte-order mark is
 * written and whether a U+FEFF already leading the text is skipped. TextBytesSize predicts the
 * byte count from the text's counts alone. WriteTextBytes streams the mark and then the re-encoded
 * text to a sink, and TextBytes fills a block sized by that prediction. The size and the write
 * consult the same two predicates, so for well-formed text they agree.
 */
#include "workbench/TextBytes.h"

#include <cstring>
#include <string>

#include "platform/data/ByteOrderMark.h"
#include "platform/data/String.h"

namespace tarnex {

using platform::TextEncoding;
using Kind = TextEncoding::Kind;

namespace {

constexpr std::string_view kUtf8Mark = platform::MarkBytes(platform::ByteOrderMark::Utf8);

// The mark stands first in the shown text as U+FEFF; it is written as the
// encoding's mark (or not at all), never as a character of the text.
bool WritesMark(const ShownText& text, const TextBytesRule& rule) {
    // Empty text gets no mark, so an empty text stays empty even in a scheme that needs one.
    return text.bytes > 0 && !MarkOf(rule.encoding).empty() && (rule.loadedMark || NeedsMark(rule.encoding));
}
bool DropsLeadingMark(const ShownText& text, const TextBytesRule& rule) {
    // The leading U+FEFF is dropped whenever the text was loaded with a mark or the encoding needs
    // one, even when the encoding has no mark to write, so it never becomes a character of the
    // output.
    return text.startsWithMark && (rule.loadedMark || NeedsMark(rule.encoding));
}

} // namespace

std::string_view MarkOf(const TextEncoding& e) {
    using platform::ByteOrderMark;
    // Only the reported byte order chooses between the two marks, so a generic UTF-16 or UTF-32
    // scheme gets the order it reports.
    const bool big = e.Order() == TextEncoding::ByteOrder::Big;
    switch (e.GetKind()) {
    case Kind::UTF8: return kUtf8Mark;
    case Kind::UTF16:
    case Kind::UTF16BE:
    case Kind::UTF16LE: return platform::MarkBytes(big ? ByteOrderMark::Utf16Be : ByteOrderMark::Utf16Le);
    case Kind::UTF32:
    case Kind::UTF32BE:
    case Kind::UTF32LE: return platform::MarkBytes(big ? ByteOrderMark::Utf32Be : ByteOrderMark::Utf32Le);
    default: return {};
    }
}

bool NeedsMark(const TextEncoding& e) { return e.IsScheme(); }

bool StartsWithMark(std::span<const std::uint8_t> bytes, const TextEncoding& e) {
    const std::string_view mark = MarkOf(e);
    return !mark.empty() && bytes.size() >= mark.size() && std::memcmp(bytes.data(), mark.data(), mark.size()) == 0;
}

std::uint64_t TextBytesSize(const ShownText& text, const TextBytesRule& rule) {
    // Empty text is zero bytes even where a mark would otherwise apply.
    if (text.bytes == 0) return 0;
    const std::uint64_t drop = DropsLeadingMark(text, rule) ? 1 : 0;
    const std::uint64_t mark = WritesMark(text, rule) ? MarkOf(rule.encoding).size() : 0;
    const TextEncoding& e = rule.encoding;
    std::uint64_t body = 0;
    // An absent encoding counts as UTF-8, so the UTF-8 count is used minus the mark's bytes when
    // it is dropped. UTF-16 costs two bytes per code unit and UTF-32 four per code point; for
    // example, 10 units with the leading mark dropped and a two-byte mark written give 2 + 2*9 =
    // 20.
    if (e.IsAbsent() || e.GetKind() == Kind::UTF8) body = text.bytes - drop * kUtf8Mark.size();
    else if (e.IsUtf16()) body = 2 * (text.units - drop);
    else if (e.IsUtf32()) body = 4 * (text.characters - drop);
    else body = text.characters - drop; // one byte per character
    return mark + body;
}

std::uint64_t WriteTextBytes(const ShownText& text, const TextBytesRule& rule, const platform::ByteSink& sink) {
    if (text.bytes == 0) return 0;
    if (WritesMark(text, rule)) {
        const std::string_view mark = MarkOf(rule.encoding);
        sink({reinterpret_cast<const std::uint8_t*>(mark.data()), mark.size()});
    }
    platform::Utf8Encoder encoder(rule.encoding, sink);
    // The mark's bytes may span several pieces, so skip is reduced by whatever each piece gives up
    // until it reaches zero.
    std::size_t skip = DropsLeadingMark(text, rule) ? kUtf8Mark.size() : 0;
    text.read([&](std::span<const std::uint8_t> piece) {
        const std::size_t drop = std::min(skip, piece.size());
        skip -= drop;
        encoder.Write(piece.subspan(drop));
    });
    encoder.Finish();
    return encoder.Replaced();
}

platform::MemoryBlock TextBytes(const ShownText& text, const TextBytesRule& rule) {
    const std::uint64_t size = TextBytesSize(text, rule);
    // The block is sized by the prediction before anything is written.
    platform::MemoryBlock out = platform::MemoryBlock::Uninitialized(static_cast<std::size_t>(size));
    std::uint8_t* o = out.MutableData();
    std::uint64_t written = 0;
    std::string spill; // only for text the counts do not describe (ill-formed UTF-8)
    WriteTextBytes(text, rule, [&](std::span<const std::uint8_t> piece) {
        // Copies only what still fits, and the rest of the piece goes to spill. The inner min
        // keeps size - written from wrapping once written passes size.
        const std::size_t fits = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), size - std::min(size, written)));
        if (fits) std::memcpy(o + written, piece.data(), fits);
        spill.append(reinterpret_cast<const char*>(piece.data()) + fits, piece.size() - fits);
        written += piece.size();
    });
    // An exact prediction returns the block as filled. Otherwise the result is the copied prefix
    // plus the spill, which also trims the block when fewer bytes arrived than predicted.
    if (written == size) return out;
    std::string all(out.View().substr(0, static_cast<std::size_t>(std::min(written, size))));
    return platform::MemoryBlock::FromString(all + spill);
}

} // namespace tarnex
