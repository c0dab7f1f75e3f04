/*
 * Forwards reads, edits and the line and UTF-16 queries to a PieceTree laid over the original
 * block, and keeps that block in original_ so its bytes can be read directly while it is unedited.
 * While the tree's counts wait for the background index, line queries near the start or near a
 * position scan original_ within kNearby bytes and fall back to the tree beyond that. Every edit
 * goes through replaceWith, which clips the range, erases, inserts, and puts the removed spans
 * back if the insert throws. text() flattens an edited tree into one new block and re-bases the
 * tree on it, so a later read returns that block without copying.
 */
#include "platform/textedit/TextDocument.h"

#include "platform/textedit/LineScan.h"
#include "platform/textedit/PieceTree.h"

#include <algorithm>
#include <cstring>

namespace platform::textedit {

TextDocument::TextDocument() : tree_(std::make_unique<PieceTree>()), original_(MemoryBlock(0)) {}
TextDocument::~TextDocument() = default;

void TextDocument::setText(MemoryBlock utf8) {
    // A block that is not present becomes an empty one, so the tree is always reset on a real
    // block.
    original_ = utf8.IsPresent() ? std::move(utf8) : MemoryBlock(0);
    edited_ = false;
    tree_->reset(original_);
}

MemoryBlock TextDocument::text() const {
    // isOriginal also catches edits that brought the text back to exactly the original block: the
    // shared block comes back and nothing is copied.
    if (!edited_ || tree_->isOriginal()) return original_;
    MemoryBlock out = MemoryBlock::Uninitialized(tree_->size());
    tree_->copyTo(0, tree_->size(), out.MutableData());
    // The copy becomes the text's storage: reading again before the next edit
    // copies nothing, and the pieces collapse into one. The bytes stay the same.
    original_ = out;
    tree_->reset(original_);
    return out;
}

std::uint64_t TextDocument::size() const { return tree_->size(); }

std::uint8_t TextDocument::byteAt(std::uint64_t pos) const { return tree_->byteAt(pos); }

std::string TextDocument::read(std::uint64_t pos, std::uint64_t len) const {
    std::string out;
    read(pos, len, out);
    return out;
}

void TextDocument::read(std::uint64_t pos, std::uint64_t len, std::string& out) const {
    // pos is clamped first so that size() - pos cannot wrap: with size 10, pos 12 and len 5 this
    // gives pos 10, len 0 and an empty string.
    pos = std::min(pos, size());
    len = std::min(len, size() - pos);
    out.resize(len);
    tree_->copyTo(pos, len, reinterpret_cast<std::uint8_t*>(out.data()));
}

void TextDocument::copyTo(std::uint64_t pos, std::uint64_t len, void* out) const {
    tree_->copyTo(pos, len, static_cast<std::uint8_t*>(out));
}

// Bytes or spans alike: the range is clipped to the text, and nothing for nothing is no edit.
template <class Inserted>
void TextDocument::replaceWith(std::uint64_t pos, std::uint64_t len, const Inserted& inserted) {
    // The same clamping as read: pos first, so size() - pos never wraps.
    pos = std::min(pos, size());
    len = std::min(len, size() - pos);
    if (len == 0 && inserted.empty()) return;
    // An insert that runs out of memory (a large paste takes a buffer of its own)
    // puts the removed pieces back: the text stays as it was.
    const std::vector<Span> removed = tree_->spans(pos, len);
    tree_->erase(pos, len);
    try {
        tree_->insert(pos, inserted);
    } catch (...) {
        tree_->insert(pos, removed);
        throw;
    }
    // Set only once the insert has succeeded, so a failed edit leaves edited_ as it was.
    edited_ = true;
}

void TextDocument::replace(std::uint64_t pos, std::uint64_t len, std::string_view bytes) { replaceWith(pos, len, bytes); }

std::vector<Span> TextDocument::spans(std::uint64_t pos, std::uint64_t len) const { return tree_->spans(pos, len); }

void TextDocument::replace(std::uint64_t pos, std::uint64_t len, const std::vector<Span>& spans) {
    replaceWith(pos, len, spans);
}

// One more line than breaks: an empty text, or one without breaks, is one line.
std::uint64_t TextDocument::lineCount() const { return tree_->breaks() + 1; }

std::uint64_t TextDocument::lineOf(std::uint64_t pos) const {
    pos = std::min(pos, size());
    if (!tree_->ready() && pos <= kNearby)
        return scan::CountBreaks(original_.Data(), pos, pos < original_.Size() ? original_.Data()[pos] : -1);
    return tree_->breaksBefore(pos);
}

std::uint64_t TextDocument::startOfLine(std::uint64_t line) const {
    if (line == 0) return 0;
    if (!tree_->ready()) {
        const std::uint64_t n = std::min(original_.Size(), kNearby);
        // Only the first kNearby bytes are searched; SIZE_MAX means the break lies farther, and
        // the tree is asked.
        const std::size_t end = scan::FindBreakEnd(original_.Data(), n, n < original_.Size() ? original_.Data()[n] : -1, line);
        if (end != SIZE_MAX) return end;
    }
    return tree_->breakEnd(std::min(line, tree_->breaks()));
}

bool TextDocument::indexReady() const { return tree_->ready(); }

std::uint64_t TextDocument::lineStart(std::uint64_t pos) const {
    if (!tree_->ready()) {
        // Unedited: the bytes are the original block's.
        const std::uint8_t* p = original_.Data();
        const std::uint64_t n = original_.Size();
        pos = std::min(pos, n);
        const std::uint64_t stop = pos > kNearby ? pos - kNearby : 0;
        // A line starts after an LF, or after a CR that no LF follows, so a pos just after the CR
        // of a CR LF scans on back to the start of the line the pair ends.
        for (std::uint64_t j = pos; j > stop; --j) {
            if (p[j - 1] == '\n' || (p[j - 1] == '\r' && (j == n || p[j] != '\n'))) return j;
        }
        // Reaching the start of the text means the line begins at 0; otherwise no break lies
        // within kNearby, and the tree answers.
        if (stop == 0) return 0;
    }
    return startOfLine(lineOf(pos));
}

std::uint64_t TextDocument::lineEnd(std::uint64_t pos) const {
    if (!tree_->ready()) {
        const std::uint64_t near = lineEndWithin(pos, kNearby);
        // kFar means the end lies beyond kNearby, and the indexed path is taken.
        if (near != kFar) return near;
    }
    const std::uint64_t line = lineOf(pos);
    // The last line has no break of its own, so it ends where the text ends.
    if (line >= tree_->breaks()) return size();
    const std::uint64_t end = tree_->breakEnd(line + 1);
    // breakEnd gives the byte after the break; stepping back over the LF and a CR before it gives
    // where the break begins: in "ab\r\ncd" the first break ends at 4, bytes 3 and 2 are LF and
    // CR, and the result is 2.
    if (tree_->byteAt(end - 1) == '\n' && end >= 2 && tree_->byteAt(end - 2) == '\r') return end - 2;
    return end - 1;
}

std::uint64_t TextDocument::lineEndWithin(std::uint64_t pos, std::uint64_t limit) const {
    // Once indexed, the tree answers, and limit plays no part.
    if (tree_->ready()) return lineEnd(pos);
    // Unedited: the bytes are the original block's.
    const std::uint8_t* p = original_.Data();
    const std::uint64_t n = original_.Size();
    if (pos >= n) return n;
    // A pos on the LF of a CR LF: the break began one byte earlier.
    if (p[pos] == '\n' && pos > 0 && p[pos - 1] == '\r') return pos - 1;
    // n - pos is compared rather than pos + limit, so the sum cannot overflow; stop lies limit + 1
    // bytes past pos, or at the end.
    const std::uint64_t stop = n - pos > limit ? pos + limit + 1 : n;
    // memchr is vectorised: a long line is looked through many times a paint.
    const auto* lf = static_cast<const std::uint8_t*>(std::memchr(p + pos, '\n', stop - pos));
    // A CR is looked for only before the first LF, so whichever comes first, a lone CR, a CR LF or
    // a bare LF, gives the break's start.
    const auto* cr = static_cast<const std::uint8_t*>(std::memchr(p + pos, '\r', (lf ? lf : p + stop) - (p + pos)));
    if (cr || lf) return static_cast<std::uint64_t>((cr ? cr : lf) - p);
    // Nothing was found: at the end of the text the line ends there; otherwise its end lies
    // farther than limit.
    return stop == n ? n : kFar;
}

int TextDocument::breakLength(std::uint64_t pos) const {
    if (pos >= size()) return 0;
    const std::uint8_t b = tree_->byteAt(pos);
    if (b == '\n') return 1;
    if (b != '\r') return 0;
    // A CR on the last byte is a lone CR, of length 1.
    return pos + 1 < size() && tree_->byteAt(pos + 1) == '\n' ? 2 : 1;
}

std::uint64_t TextDocument::utf16Length() const { return tree_->units(); }

std::uint64_t TextDocument::characterCount() const { return tree_->characters(); }

void TextDocument::forEachChunk(const std::function<void(const std::uint8_t*, std::size_t)>& f) const {
    tree_->forEachPiece(f);
}

// Clamped to size(), so any larger position gives utf16Length().
std::uint64_t TextDocument::utf16Offset(std::uint64_t pos) const { return tree_->unitsBefore(std::min(pos, size())); }

std::uint64_t TextDocument::byteOffset(std::uint64_t utf16) const { return tree_->unitByte(utf16); }

std::string_view TextDocument::lineEndStyle() const {
    if (tree_->breaks() == 0) {
#ifdef _WIN32
        return "\r\n";
#else
        return "\n";
#endif
    }
    // The first break's end tells its kind: a CR just before it is a lone CR, and an LF with a CR
    // before it is a CR LF.
    const std::uint64_t end = tree_->breakEnd(1);
    if (tree_->byteAt(end - 1) == '\r') return "\r";
    return end >= 2 && tree_->byteAt(end - 2) == '\r' ? "\r\n" : "\n";
}

bool TextDocument::checkInvariants() const { return tree_->check(); }

std::size_t TextDocument::extraBytes() const { return tree_->extraBytes(); }
std::size_t TextDocument::pieceCount() const { return tree_->pieceCount(); }

} // namespace platform::textedit
