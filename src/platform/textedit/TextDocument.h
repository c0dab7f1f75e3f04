// The text behind BigTextEdit: bytes (UTF-8 for display) kept exactly as set,
// with the line and UTF-16 queries the view, input methods and accessibility need.
// Line breaks are CR LF, LF and a lone CR, each counted once and never rewritten.
// No Qt here: the model is tested and benchmarked headless.
#pragma once

#include "platform/data/MemoryBlock.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::textedit {

class PieceTree;
struct Span;

class TextDocument {
public:
    TextDocument();
    ~TextDocument();
    TextDocument(const TextDocument&) = delete;
    TextDocument& operator=(const TextDocument&) = delete;

    // Replaces everything; the block is shared, not copied.
    void setText(MemoryBlock utf8);
    // The bytes: the very block given to setText while nothing was edited,
    // otherwise one fresh copy, which is then shared until the next edit.
    MemoryBlock text() const;
    bool isEdited() const { return edited_; }

    std::uint64_t size() const;
    std::uint8_t byteAt(std::uint64_t pos) const;
    // Bytes [pos, pos+len), clamped to the end.
    std::string read(std::uint64_t pos, std::uint64_t len) const;
    void read(std::uint64_t pos, std::uint64_t len, std::string& out) const;
    // Copies bytes [pos, pos+len) (within the text) to out.
    void copyTo(std::uint64_t pos, std::uint64_t len, void* out) const;

    void replace(std::uint64_t pos, std::uint64_t len, std::string_view bytes);
    // Undo keeps what an edit removed or inserted as spans, which cost no copy of the bytes.
    std::vector<Span> spans(std::uint64_t pos, std::uint64_t len) const;
    void replace(std::uint64_t pos, std::uint64_t len, const std::vector<Span>& spans);

    // A large text is indexed in the background: until then lines near the
    // start or near a given position are found from the bytes, and the rest
    // (line counts, UTF-16 offsets, edits) waits for the index.
    bool indexReady() const;

    // Lines: line n starts after the n-th break. There is always at least one line.
    std::uint64_t lineCount() const;
    std::uint64_t lineOf(std::uint64_t pos) const;
    std::uint64_t startOfLine(std::uint64_t line) const;
    // Start of the line holding pos (a position inside a CR LF belongs to the line it ends).
    std::uint64_t lineStart(std::uint64_t pos) const;
    // Where the break that ends pos's line begins (size() on the last line).
    std::uint64_t lineEnd(std::uint64_t pos) const;
    // lineEnd(pos), without waiting for the index: while it is being built, an
    // end more than `limit` bytes after pos is not looked for and kFar comes back.
    static constexpr std::uint64_t kFar = ~std::uint64_t(0);
    // While the index is being built, lines are looked for this far around a position.
    static constexpr std::uint64_t kNearby = 1u << 20;
    std::uint64_t lineEndWithin(std::uint64_t pos, std::uint64_t limit = kNearby) const;
    // 2 for CR LF, 1 for LF or a lone CR, 0 when no break starts at pos.
    int breakLength(std::uint64_t pos) const;

    // UTF-16 units, as input methods and accessibility count. Positions are
    // expected on character boundaries; bytes of broken sequences count one unit each.
    std::uint64_t utf16Length() const;
    // Characters: UTF-8 sequences, each counted once.
    std::uint64_t characterCount() const;
    // The bytes in order, piece by piece, without building one block.
    void forEachChunk(const std::function<void(const std::uint8_t*, std::size_t)>& f) const;
    std::uint64_t utf16Offset(std::uint64_t pos) const;
    std::uint64_t byteOffset(std::uint64_t utf16) const;

    // The break a typed Enter inserts: the style of the text's first break,
    // the platform's own when the text has none.
    std::string_view lineEndStyle() const;

    // Test hook: checks the tree's invariants (aggregates, balance, CR LF never split across pieces).
    bool checkInvariants() const;
    // Memory taken beyond the original bytes (index, pieces, typed text); pieces in the tree.
    std::size_t extraBytes() const;
    std::size_t pieceCount() const;

private:
    template <class Inserted>
    void replaceWith(std::uint64_t pos, std::uint64_t len, const Inserted& inserted);

    std::unique_ptr<PieceTree> tree_; // const reads may re-base it on a flat copy
    mutable MemoryBlock original_;
    bool edited_ = false;
};

} // namespace platform::textedit
