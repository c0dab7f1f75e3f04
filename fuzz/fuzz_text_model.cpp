// The text model under any run of edits: after each one its bytes, lines,
// line ends, breaks and UTF-16 offsets must be those of a plain std::string
// given the same edits, and the piece tree must keep its invariants. Edits
// include typing, deleting, moving text as spans (what undo does), pastes
// large enough for a buffer of their own, reading the whole text (which folds
// the pieces into one) and setting a new text.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "CodecFuzz.h"
#include "platform/data/Cpu.h"
#include "platform/textedit/PieceTree.h"
#include "platform/textedit/TextDocument.h"
#include "textedit/PlainText.h"

namespace {

using platform::MemoryBlock;
using platform::textedit::TextDocument;

// Every query against the plain reading; every position of a short text, a
// sample of a long one.
void ExpectSame(const TextDocument& d, const std::string& s) {
    fuzzing::Require(d.checkInvariants());
    fuzzing::Require(d.size() == s.size());
    fuzzing::Require(d.read(0, s.size()) == s);
    std::string chunks;
    d.forEachChunk([&](const std::uint8_t* p, std::size_t n) { chunks.append(reinterpret_cast<const char*>(p), n); });
    fuzzing::Require(chunks == s);
    const textedit_reference::PlainText ref{s};
    const auto starts = ref.starts();
    fuzzing::Require(d.lineCount() == starts.size());
    const std::size_t lineStep = starts.size() < 4096 ? 1 : starts.size() / 1000;
    for (std::size_t n = 0; n < starts.size(); n += lineStep) fuzzing::Require(d.startOfLine(n) == starts[n]);
    const std::size_t step = s.size() < 4096 ? 1 : s.size() / 1000;
    std::uint64_t units = 0;
    for (std::size_t pos = 0, last = 0; pos <= s.size(); last = pos, pos += step) {
        const std::uint64_t line = ref.lineOf(starts, pos);
        fuzzing::Require(d.lineOf(pos) == line);
        fuzzing::Require(d.lineStart(pos) == starts[line]);
        fuzzing::Require(d.lineEnd(pos) == ref.lineEnd(starts, line));
        const int brk = pos >= s.size() ? 0 : s[pos] == '\n' ? 1 : s[pos] != '\r' ? 0 : s.compare(pos, 2, "\r\n") == 0 ? 2 : 1;
        fuzzing::Require(d.breakLength(pos) == brk);
        units += ref.units(last, pos);
        fuzzing::Require(d.utf16Offset(pos) == units);
        if (ref.startsCharacter(pos)) fuzzing::Require(d.byteOffset(units) == pos);
        if (pos < s.size()) fuzzing::Require(d.byteAt(pos) == static_cast<std::uint8_t>(s[pos]));
    }
    fuzzing::Require(d.utf16Length() == ref.units(s.size()));
    fuzzing::Require(d.characterCount() == ref.characters());
    fuzzing::Require(d.byteOffset(d.utf16Length()) == s.size());
    if (starts.size() > 1) {
        const std::uint64_t firstEnd = ref.lineEnd(starts, 0);
        fuzzing::Require(d.lineEndStyle() == std::string_view(s).substr(firstEnd, starts[1] - firstEnd));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    // Any tier the CPU has; the line scans are vectorised.
    const auto tier = platform::cpu::kTiers[in.ConsumeIntegralInRange<std::size_t>(0, std::size(platform::cpu::kTiers) - 1)];
    if (!platform::cpu::SetTier(tier)) platform::cpu::SetTier(platform::cpu::Tier::Plain);
    std::string s = in.ConsumeRandomLengthString(4096);
    TextDocument d;
    d.setText(MemoryBlock::FromString(s));
    ExpectSame(d, s);
    while (in.remaining_bytes() > 0) {
        const std::uint64_t pos = in.ConsumeIntegralInRange<std::uint64_t>(0, s.size());
        const std::uint64_t len = in.ConsumeIntegralInRange<std::uint64_t>(0, s.size() - pos);
        switch (in.ConsumeIntegralInRange(0, 5)) {
        case 0: { // type or replace a few bytes
            const std::string bytes = in.ConsumeRandomLengthString(64);
            d.replace(pos, len, bytes);
            s.replace(pos, len, bytes);
            break;
        }
        case 1: // delete
            d.replace(pos, len, std::string_view());
            s.erase(pos, len);
            break;
        case 2: { // move a range elsewhere as spans, as undo puts text back
            const auto spans = d.spans(pos, len);
            const std::string moved = s.substr(pos, len);
            d.replace(pos, len, std::string_view());
            s.erase(pos, len);
            const std::uint64_t to = in.ConsumeIntegralInRange<std::uint64_t>(0, s.size());
            d.replace(to, 0, spans);
            s.insert(to, moved);
            break;
        }
        case 3: { // a paste large enough for a buffer of its own (one at most: every check after it reads it all)
            if (s.size() > (1u << 20)) break;
            std::string piece = in.ConsumeRandomLengthString(16);
            if (piece.empty()) piece = "\r";
            std::string big = piece;
            while (big.size() <= (1u << 20)) big += big;
            d.replace(pos, len, big);
            s.replace(pos, len, big);
            break;
        }
        case 4: // reading the whole text makes it one piece again
            fuzzing::Require(d.text().View() == s);
            break;
        default:
            s = in.ConsumeRandomLengthString(4096);
            d.setText(MemoryBlock::FromString(s));
            break;
        }
        ExpectSame(d, s);
    }
    platform::cpu::SetTier(platform::cpu::BestTier());
    return 0;
}
