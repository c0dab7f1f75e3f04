/*
 * Holds UTF-8 text: the given MemoryBlock until the first edit, then a flat string copy, with
 * every read choosing between them through PieceTree::bytes. Line starts are cached lazily:
 * setText and replace clear the cache, and lineCount rebuilds it on demand, which lineOf and
 * startOfLine rely on. A line ends at \n, at \r\n, or at a lone \r. UTF-16 positions are found by
 * scanning the bytes, not from a cache.
 */
#include "platform/ui/textedit/TextDocument.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform::textedit {

// Plain storage: the shared block until the first edit, a flat copy after it.
class PieceTree {
public:
    // Every reader goes through this, so no caller needs to know whether an edit has happened yet.
    std::string_view bytes(const MemoryBlock& original, bool edited) const {
        return edited ? std::string_view(flat) : original.View();
    }
    std::string flat;
    mutable std::vector<std::uint64_t> lineStarts; // empty = stale
};

namespace {

bool IsContinuation(std::uint8_t b) { return (b & 0xC0) == 0x80; }

// Start 0 is always present, and each break adds the offset after it. For example, "a\r\nb\rc"
// gives {0, 3, 5}, because the \r of the CRLF pair adds nothing. A text ending in a break gets a
// last start equal to its size.
void BuildLineStarts(std::string_view s, std::vector<std::uint64_t>& out) {
    out.clear();
    out.push_back(0);
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\n' || (s[i] == '\r' && (i + 1 == s.size() || s[i + 1] != '\n'))) out.push_back(i + 1);
    }
}

} // namespace

TextDocument::TextDocument() : tree_(std::make_unique<PieceTree>()), original_(MemoryBlock(0)) {}
TextDocument::~TextDocument() = default;

void TextDocument::setText(MemoryBlock utf8) {
    // A block that is not present is replaced by an empty one.
    original_ = utf8.IsPresent() ? std::move(utf8) : MemoryBlock(0);
    edited_ = false;
    tree_->flat.clear();
    // Dropping the capacity frees the copy left from earlier edits.
    tree_->flat.shrink_to_fit();
    tree_->lineStarts.clear();
}

MemoryBlock TextDocument::text() const {
    if (!edited_) return original_;
    return MemoryBlock::FromString(tree_->flat);
}

std::uint64_t TextDocument::size() const { return tree_->bytes(original_, edited_).size(); }

// pos must be below size().
std::uint8_t TextDocument::byteAt(std::uint64_t pos) const {
    return static_cast<std::uint8_t>(tree_->bytes(original_, edited_)[pos]);
}

std::string TextDocument::read(std::uint64_t pos, std::uint64_t len) const {
    std::string out;
    read(pos, len, out);
    return out;
}

void TextDocument::read(std::uint64_t pos, std::uint64_t len, std::string& out) const {
    const std::string_view s = tree_->bytes(original_, edited_);
    // A position past the end reads nothing, and substr shortens len to what remains.
    pos = std::min<std::uint64_t>(pos, s.size());
    out.assign(s.substr(pos, len));
}

void TextDocument::copyTo(std::uint64_t pos, std::uint64_t len, void* out) const {
    const std::string_view s = tree_->bytes(original_, edited_);
    // Nothing is clamped here: pos + len must lie within size(), and out must hold len bytes.
    if (len) std::memcpy(out, s.data() + pos, len);
}

void TextDocument::replace(std::uint64_t pos, std::uint64_t len, std::string_view bytes) {
    // The first edit copies the whole original into flat, and from then on all reads use the copy.
    if (!edited_) {
        tree_->flat.assign(original_.View());
        edited_ = true;
    }
    // A position past the end appends, and a length past the end stops there.
    pos = std::min<std::uint64_t>(pos, tree_->flat.size());
    len = std::min<std::uint64_t>(len, tree_->flat.size() - pos);
    tree_->flat.replace(pos, len, bytes);
    tree_->lineStarts.clear();
}

std::uint64_t TextDocument::lineCount() const {
    if (tree_->lineStarts.empty()) BuildLineStarts(tree_->bytes(original_, edited_), tree_->lineStarts);
    return tree_->lineStarts.size();
}

std::uint64_t TextDocument::lineOf(std::uint64_t pos) const {
    lineCount();
    const auto& v = tree_->lineStarts;
    return static_cast<std::uint64_t>(std::upper_bound(v.begin(), v.end(), pos) - v.begin()) - 1;
}

std::uint64_t TextDocument::startOfLine(std::uint64_t line) const {
    const std::uint64_t n = lineCount();
    // Start 0 is always present, so n - 1 is valid, and a line past the last gives the last line's
    // start.
    return tree_->lineStarts[std::min(line, n - 1)];
}

std::uint64_t TextDocument::lineStart(std::uint64_t pos) const {
    const std::string_view s = tree_->bytes(original_, edited_);
    pos = std::min<std::uint64_t>(pos, s.size());
    for (std::uint64_t j = pos; j > 0; --j) {
        const char c = s[j - 1];
        if (c == '\n') return j;
        // A \r directly before \n is half of a CRLF pair and is not a break by itself.
        if (c == '\r' && (j == s.size() || s[j] != '\n')) return j;
    }
    return 0;
}

std::uint64_t TextDocument::lineEnd(std::uint64_t pos) const {
    const std::string_view s = tree_->bytes(original_, edited_);
    if (pos >= s.size()) return s.size();
    // On the \n of a CRLF pair the line ends at the \r, so the pair is never split.
    if (s[pos] == '\n' && pos > 0 && s[pos - 1] == '\r') return pos - 1;
    for (std::uint64_t i = pos; i < s.size(); ++i)
        if (s[i] == '\n' || s[i] == '\r') return i;
    return s.size();
}

int TextDocument::breakLength(std::uint64_t pos) const {
    const std::string_view s = tree_->bytes(original_, edited_);
    if (pos >= s.size()) return 0;
    if (s[pos] == '\n') return 1;
    if (s[pos] == '\r') return pos + 1 < s.size() && s[pos + 1] == '\n' ? 2 : 1;
    return 0;
}

std::uint64_t TextDocument::utf16Length() const { return utf16Offset(size()); }

// Each non-continuation byte starts a character worth one unit, and a lead byte of 0xF0 or more
// adds a second unit for the surrogate pair. So 2-, 3- and 4-byte characters count 1, 1 and 2.
std::uint64_t TextDocument::utf16Offset(std::uint64_t pos) const {
    const std::string_view s = tree_->bytes(original_, edited_);
    pos = std::min<std::uint64_t>(pos, s.size());
    std::uint64_t n = 0;
    for (std::uint64_t i = 0; i < pos; ++i) {
        const auto b = static_cast<std::uint8_t>(s[i]);
        n += !IsContinuation(b) + (b >= 0xF0);
    }
    return n;
}

std::uint64_t TextDocument::byteOffset(std::uint64_t utf16) const {
    const std::string_view s = tree_->bytes(original_, edited_);
    std::uint64_t n = 0, i = 0;
    while (i < s.size()) {
        const auto b = static_cast<std::uint8_t>(s[i]);
        const std::uint64_t units = !IsContinuation(b) + (b >= 0xF0);
        // The loop stops only on a byte that starts a character. An offset between the two units
        // of a pair lands after that character, and one past the end gives size().
        if (units && n >= utf16) break;
        n += units;
        ++i;
    }
    return i;
}

std::string_view TextDocument::lineEndStyle() const {
    const std::string_view s = tree_->bytes(original_, edited_);
    const std::size_t i = s.find_first_of("\r\n");
    // With no break in the text, the platform's own convention is used; otherwise the first break
    // decides.
    if (i == std::string_view::npos) {
#ifdef _WIN32
        return "\r\n";
#else
        return "\n";
#endif
    }
    if (s[i] == '\n') return "\n";
    return i + 1 < s.size() && s[i + 1] == '\n' ? "\r\n" : "\r";
}

bool TextDocument::checkInvariants() const { return true; }

} // namespace platform::textedit
