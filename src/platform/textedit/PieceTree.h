// The text as a balanced tree (a treap) of pieces, each a range of one
// IndexedBuffer: the original text, an append-only buffer of typed text, or a
// buffer of its own for a large paste. Every node sums bytes, line breaks and
// UTF-16 units of its subtree, so offsets, lines and units convert in
// O(log pieces). A CR LF never spans two pieces: an edit that would join one
// across a boundary moves the pair into a piece of its own, so breaks add up.
#pragma once

#include "platform/data/MemoryBlock.h"
#include "platform/textedit/IndexedBuffer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace platform::textedit {

// A run of bytes of one buffer, kept by whoever holds it (an undo step, say):
// buffers never change what they hold, so a span stays valid.
struct Span {
    std::shared_ptr<const IndexedBuffer> buffer;
    std::uint64_t start = 0, len = 0;
};

class PieceTree {
public:
    PieceTree();
    ~PieceTree();
    PieceTree(const PieceTree&) = delete;
    PieceTree& operator=(const PieceTree&) = delete;

    void reset(const MemoryBlock& original);
    // False while a large original is still being indexed: bytes can be read,
    // counts not yet. Everything that needs counts waits for them.
    bool ready() const { return !pending_ || buffer(0).ready(); }

    std::uint64_t size() const;
    std::uint64_t breaks() const;
    std::uint64_t units() const;
    // Characters (UTF-8 sequences): the units less the second unit of each surrogate pair.
    std::uint64_t characters() const;
    // The pieces' bytes in text order, without copying them.
    void forEachPiece(const std::function<void(const std::uint8_t*, std::size_t)>& f) const;
    // True while the text is exactly the original block.
    bool isOriginal() const;

    std::uint8_t byteAt(std::uint64_t pos) const;
    void copyTo(std::uint64_t pos, std::uint64_t len, std::uint8_t* out) const;

    void insert(std::uint64_t pos, std::string_view bytes);
    // The pieces of [pos, pos+len), and putting such pieces back: no bytes copied.
    std::vector<Span> spans(std::uint64_t pos, std::uint64_t len) const;
    void insert(std::uint64_t pos, const std::vector<Span>& spans);
    void erase(std::uint64_t pos, std::uint64_t len);

    // Breaks that end at or before pos.
    std::uint64_t breaksBefore(std::uint64_t pos) const;
    // Where the n-th break ends (n >= 1, at most breaks()).
    std::uint64_t breakEnd(std::uint64_t n) const;
    std::uint64_t unitsBefore(std::uint64_t pos) const;
    // The byte holding unit u (from 0), or size().
    std::uint64_t unitByte(std::uint64_t u) const;

    std::size_t pieceCount() const;
    std::size_t extraBytes() const; // nodes, indexes and added text
    bool check() const;

private:
    struct Node;
    Node* makeNode(std::uint32_t buffer, std::uint64_t start, std::uint64_t len, bool counted = true);
    void settle() const;
    void setPiece(Node* n) const;
    static void update(Node* n);
    void split(Node* t, std::uint64_t pos, Node*& left, Node*& right);
    static Node* merge(Node* a, Node* b);
    // Deletes the subtree; gives the number of nodes it held.
    static std::size_t destroy(Node* t);
    static void updateRightSpine(Node* t);
    // Deletes a node made but never put into the tree.
    void discard(Node* n);
    const Node* nodeAt(std::uint64_t& pos) const;
    template <class InPiece>
    std::uint64_t countBefore(std::uint64_t pos, std::uint64_t Node::*count, std::uint64_t Node::*subtreeCount,
                              InPiece inPiece) const;
    template <class InPiece>
    std::uint64_t offsetOfCount(std::uint64_t k, std::uint64_t Node::*count, std::uint64_t Node::*subtreeCount,
                                InPiece inPiece) const;
    void joinCrLf(std::uint64_t pos);
    std::uint32_t bufferIndex(const std::shared_ptr<const IndexedBuffer>& b);
    const IndexedBuffer& buffer(std::uint32_t i) const { return *buffers_[i]; }

    std::vector<std::shared_ptr<const IndexedBuffer>> buffers_; // 0: original
    std::shared_ptr<IndexedBuffer> added_;                      // also in buffers_ at index 1
    Node* root_ = nullptr;
    std::uint64_t seed_ = 0x9E3779B97F4A7C15ull;
    std::size_t nodes_ = 0;
    mutable bool pending_ = false; // the root's counts wait for the original's index
};

} // namespace platform::textedit
