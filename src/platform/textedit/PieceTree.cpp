/*
 * Holds the text as a treap of pieces, where each node names a range of one buffer in buffers_. An
 * in-order walk gives text order, and no child's random prio is above its parent's. Each node
 * caches its piece's counts and its subtree's sums, so a lookup by byte, break or unit goes down
 * one path. Index 0 is the original block and 1 the growable typed-text buffer; later entries hold
 * large pastes and buffers brought in by span inserts. Edits cut with split, rejoin with merge,
 * then call joinCrLf at each new boundary.
 */
#include "platform/textedit/PieceTree.h"

#include "platform/textedit/LineScan.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace platform::textedit {

namespace {
// Pastes this large get a buffer of their own instead of growing the typed-text buffer.
constexpr std::uint64_t kOwnBuffer = 1u << 20;
} // namespace

struct PieceTree::Node {
    Node* l = nullptr;
    Node* r = nullptr;
    // Higher prio sits nearer the root: merge puts the larger on top, and check() rejects a child
    // above its parent.
    std::uint64_t prio = 0;
    std::uint32_t buf = 0;
    std::uint64_t start = 0, len = 0;
    std::uint64_t breaks = 0, units = 0, fours = 0;              // the piece's own
    std::uint64_t sLen = 0, sBreaks = 0, sUnits = 0, sFours = 0; // the subtree's
};

namespace {
inline std::uint64_t Len(const auto* n) { return n ? n->sLen : 0; }
inline std::uint64_t Breaks(const auto* n) { return n ? n->sBreaks : 0; }
inline std::uint64_t Units(const auto* n) { return n ? n->sUnits : 0; }
inline std::uint64_t Fours(const auto* n) { return n ? n->sFours : 0; }
} // namespace

PieceTree::PieceTree() { reset(MemoryBlock(0)); }
PieceTree::~PieceTree() { destroy(root_); }

// buffers_ is rebuilt so that index 0 is the original and 1 the typed-text buffer. While the
// original is still being indexed, the single root node is made without counts, and pending_
// records that they are owed.
void PieceTree::reset(const MemoryBlock& original) {
    destroy(root_);
    root_ = nullptr;
    nodes_ = 0;
    buffers_.clear();
    buffers_.push_back(IndexedBuffer::ForBlock(original));
    added_ = std::make_shared<IndexedBuffer>();
    buffers_.push_back(added_);
    pending_ = false;
    if (original.Size()) {
        pending_ = !buffer(0).ready();
        root_ = makeNode(0, 0, original.Size(), !pending_);
    }
}

// Only the root needs counting. While pending_ is set the tree is still that one node, since each
// edit settles first.
void PieceTree::settle() const {
    if (!pending_) return;
    buffer(0).wait();
    setPiece(root_);
    update(root_);
    pending_ = false;
}

// Three shift-xor steps advance seed_ and give the new node its priority.
PieceTree::Node* PieceTree::makeNode(std::uint32_t buffer, std::uint64_t start, std::uint64_t len, bool counted) {
    auto* n = new Node;
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 7;
    seed_ ^= seed_ << 17;
    n->prio = seed_;
    n->buf = buffer;
    n->start = start;
    n->len = len;
    if (counted) setPiece(n);
    update(n);
    ++nodes_;
    return n;
}

void PieceTree::setPiece(Node* n) const {
    const IndexedBuffer& b = buffer(n->buf);
    n->breaks = b.breaks(n->start, n->start + n->len);
    n->units = b.units(n->start, n->start + n->len);
    n->fours = b.fours(n->start, n->start + n->len);
}

void PieceTree::update(Node* n) {
    n->sLen = n->len + Len(n->l) + Len(n->r);
    n->sBreaks = n->breaks + Breaks(n->l) + Breaks(n->r);
    n->sUnits = n->units + Units(n->l) + Units(n->r);
    n->sFours = n->fours + Fours(n->l) + Fours(n->r);
}

// left gets the first pos bytes and right the rest. A piece that straddles pos is cut: with ll =
// 5, len 10 and pos = 8, t keeps 3 bytes and a new tail node takes 7. makeNode, the only
// allocation, runs in the deepest call before any pointer changes, so a throw from it leaves the
// tree as it was.
void PieceTree::split(Node* t, std::uint64_t pos, Node*& left, Node*& right) {
    if (!t) {
        left = right = nullptr;
        return;
    }
    const std::uint64_t ll = Len(t->l);
    if (pos <= ll) {
        split(t->l, pos, left, t->l);
        update(t);
        right = t;
    } else if (pos >= ll + t->len) {
        split(t->r, pos - ll - t->len, t->r, right);
        update(t);
        left = t;
    } else {
        const std::uint64_t off = pos - ll;
        Node* tail = makeNode(t->buf, t->start + off, t->len - off);
        tail->prio = t->prio; // keeps the heap order wherever the right part lands
        t->len = off;
        setPiece(t);
        right = merge(tail, t->r);
        t->r = nullptr;
        update(t);
        left = t;
    }
}

// Every byte of a precedes every byte of b. The root of the result is whichever has the higher
// prio, with the other merged into its inner side.
PieceTree::Node* PieceTree::merge(Node* a, Node* b) {
    if (!a) return b;
    if (!b) return a;
    if (a->prio > b->prio) {
        a->r = merge(a->r, b);
        update(a);
        return a;
    }
    b->l = merge(a, b->l);
    update(b);
    return b;
}

// Returns how many nodes it freed, which callers subtract from nodes_.
std::size_t PieceTree::destroy(Node* t) {
    if (!t) return 0;
    const std::size_t below = destroy(t->l) + destroy(t->r);
    delete t;
    return below + 1;
}

std::uint64_t PieceTree::size() const { return Len(root_); }
std::uint64_t PieceTree::breaks() const {
    settle();
    return Breaks(root_);
}
std::uint64_t PieceTree::units() const {
    settle();
    return Units(root_);
}
std::uint64_t PieceTree::characters() const {
    settle();
    return Units(root_) - Fours(root_);
}

void PieceTree::forEachPiece(const std::function<void(const std::uint8_t*, std::size_t)>& f) const {
    // In order, without recursion: a degenerate tree must not run out of stack.
    std::vector<const Node*> stack;
    for (const Node* t = root_; t || !stack.empty();) {
        for (; t; t = t->l) stack.push_back(t);
        t = stack.back();
        stack.pop_back();
        f(buffer(t->buf).data() + t->start, static_cast<std::size_t>(t->len));
        t = t->r;
    }
}

bool PieceTree::isOriginal() const {
    if (!root_) return buffer(0).size() == 0;
    return !root_->l && !root_->r && root_->buf == 0 && root_->start == 0 && root_->len == buffer(0).size();
}

// pos goes in as a text offset and comes out as the offset within the returned piece; past the end
// the result is null.
const PieceTree::Node* PieceTree::nodeAt(std::uint64_t& pos) const {
    const Node* t = root_;
    while (t) {
        const std::uint64_t ll = Len(t->l);
        if (pos < ll) {
            t = t->l;
        } else if (pos < ll + t->len) {
            pos -= ll;
            return t;
        } else {
            pos -= ll + t->len;
            t = t->r;
        }
    }
    return nullptr;
}

std::uint8_t PieceTree::byteAt(std::uint64_t pos) const {
    const Node* n = nodeAt(pos);
    return n ? buffer(n->buf).data()[n->start + pos] : 0;
}

namespace {
// Visits the pieces of [pos, pos + len) below t in text order: the node, the
// offset into its piece and the bytes taken from there.
template <class Node, class Visit>
void VisitRange(const Node* t, std::uint64_t pos, std::uint64_t len, Visit& visit) {
    // Only the part of the range inside the left subtree recurses. The walk goes on to the right
    // in the loop, so recursion depth follows the tree's height.
    while (t && len) {
        const std::uint64_t ll = Len(t->l);
        if (pos < ll) {
            const std::uint64_t take = std::min(len, ll - pos);
            VisitRange(t->l, pos, take, visit);
            len -= take;
            pos = ll;
            if (!len) return;
        }
        if (pos < ll + t->len) {
            const std::uint64_t off = pos - ll;
            const std::uint64_t take = std::min(len, t->len - off);
            visit(*t, off, take);
            len -= take;
            pos += take;
        }
        pos -= ll + t->len;
        t = t->r;
    }
}
} // namespace

void PieceTree::copyTo(std::uint64_t pos, std::uint64_t len, std::uint8_t* out) const {
    auto copy = [&](const Node& piece, std::uint64_t off, std::uint64_t take) {
        std::memcpy(out, buffer(piece.buf).data() + piece.start + off, take);
        out += take;
    };
    VisitRange(root_, pos, len, copy);
}

// Bytes go to a buffer first, then a node is made, then the tree is cut. From kOwnBuffer bytes on,
// a paste becomes a fixed buffer of its own at offset 0; smaller text is appended to added_.
void PieceTree::insert(std::uint64_t pos, std::string_view bytes) {
    settle();
    if (bytes.empty()) return;
    pos = std::min(pos, size());
    const std::uint64_t n = bytes.size();
    std::uint32_t bi = 1;
    std::uint64_t start;
    if (n >= kOwnBuffer) {
        buffers_.push_back(std::make_shared<const IndexedBuffer>(MemoryBlock::FromBytes(bytes.data(), n)));
        bi = static_cast<std::uint32_t>(buffers_.size() - 1);
        start = 0;
    } else {
        start = added_->append(bytes);
    }
    // Memory is taken before the tree is cut: a failure leaves the text as it was.
    Node* piece = makeNode(bi, start, n);
    Node *left, *right;
    try {
        split(root_, pos, left, right);
    } catch (...) {
        discard(piece);
        throw;
    }
    // Typing in a row extends the piece that ends where the typed-text buffer ended.
    Node* last = left;
    while (last && last->r) last = last->r;
    // Typing 'a' at 100 might append at buffer offset 500 and make the piece [500, 501). Typing
    // 'b' at 101 then appends at 501, where the piece before the cut ends, so that piece grows to
    // [500, 502) with no new node. Only the right spine of left changed length, so only its sums
    // are redone.
    if (bi == 1 && last && last->buf == 1 && last->start + last->len == start) {
        discard(piece);
        last->len += n;
        setPiece(last);
        updateRightSpine(left);
        root_ = merge(left, right);
    } else {
        root_ = merge(merge(left, piece), right);
    }
    joinCrLf(pos);
    joinCrLf(pos + n);
}

void PieceTree::updateRightSpine(Node* t) {
    if (!t) return;
    updateRightSpine(t->r);
    update(t);
}

void PieceTree::discard(Node* n) {
    delete n;
    --nodes_;
}

// Neighbouring pieces that continue one another in the same buffer, such as the two halves of a
// piece cut by split, come out as one span. len is clipped to the bytes after pos.
std::vector<Span> PieceTree::spans(std::uint64_t pos, std::uint64_t len) const {
    std::vector<Span> out;
    auto collect = [&](const Node& piece, std::uint64_t off, std::uint64_t take) {
        if (!out.empty() && out.back().buffer == buffers_[piece.buf] &&
            out.back().start + out.back().len == piece.start + off) {
            out.back().len += take;
        } else {
            out.push_back(Span{buffers_[piece.buf], piece.start + off, take});
        }
    };
    VisitRange(root_, pos, std::min(len, size() - std::min(pos, size())), collect);
    return out;
}

// Buffers are matched by pointer. One not yet listed is appended, so a span over a buffer that is
// no longer in buffers_ gets an index again.
std::uint32_t PieceTree::bufferIndex(const std::shared_ptr<const IndexedBuffer>& b) {
    for (std::size_t i = 0; i < buffers_.size(); ++i)
        if (buffers_[i] == b) return static_cast<std::uint32_t>(i);
    buffers_.push_back(b);
    return static_cast<std::uint32_t>(buffers_.size() - 1);
}

// Every node is made and chained into `middle` before the tree is cut. Empty spans are skipped,
// and when all spans are empty nothing changes.
void PieceTree::insert(std::uint64_t pos, const std::vector<Span>& spans) {
    settle();
    pos = std::min(pos, size());
    std::uint64_t total = 0;
    Node* middle = nullptr;
    Node *left, *right;
    try {
        for (const Span& s : spans) {
            if (!s.len) continue;
            middle = merge(middle, makeNode(bufferIndex(s.buffer), s.start, s.len));
            total += s.len;
        }
        if (!middle) return;
        split(root_, pos, left, right);
    } catch (...) {
        // The tree is not cut until every piece is made: it stays as it was.
        nodes_ -= destroy(middle);
        throw;
    }
    root_ = merge(merge(left, middle), right);
    joinCrLf(pos);
    joinCrLf(pos + total);
}

void PieceTree::erase(std::uint64_t pos, std::uint64_t len) {
    settle();
    pos = std::min(pos, size());
    len = std::min(len, size() - pos);
    if (!len) return;
    Node *left, *middle, *right;
    // A throw from the first split leaves the tree whole. A throw from the second leaves left and
    // middle, which the handler joins back.
    split(root_, pos, left, middle);
    try {
        split(middle, len, middle, right);
    } catch (...) {
        root_ = merge(left, middle);
        throw;
    }
    nodes_ -= destroy(middle);
    root_ = merge(left, right);
    joinCrLf(pos);
}

// A CR ending one piece and an LF starting the next would be one break counted
// twice; the pair moves into a piece of its own (the bytes stay the same).
void PieceTree::joinCrLf(std::uint64_t pos) {
    // Take pieces 'ab\r' and '\ncd' with pos = 3: the CR ends one piece and the LF starts the
    // next. Bytes [2, 4) are cut out and replaced by one new piece over a fresh CR LF in the
    // typed-text buffer, leaving 'ab', CR LF and 'cd'. A pos inside a piece returns early.
    if (pos == 0 || pos >= size()) return;
    std::uint64_t off = pos - 1;
    const Node* n = nodeAt(off);
    if (!n || off + 1 != n->len) return; // not at a piece boundary
    if (buffer(n->buf).data()[n->start + off] != '\r' || byteAt(pos) != '\n') return;
    // Without memory for the pair's own piece the pieces stay apart: the bytes are
    // right, and only the break is counted twice until the pair is edited.
    Node* pair = nullptr;
    try {
        pair = makeNode(1, added_->append("\r\n"), 2);
    } catch (const std::bad_alloc&) {
        return;
    }
    Node *left, *middle, *right;
    try {
        split(root_, pos - 1, left, middle);
    } catch (const std::bad_alloc&) {
        discard(pair);
        return;
    }
    try {
        split(middle, 2, middle, right);
    } catch (const std::bad_alloc&) {
        root_ = merge(left, middle);
        discard(pair);
        return;
    }
    // middle now holds the one-byte CR and LF fragments, and the pair piece takes their place.
    nodes_ -= destroy(middle);
    root_ = merge(merge(left, pair), right);
}

// The tree walked by one of its counts (line breaks or UTF-16 units): the
// count before a byte, and the byte where a count is reached.
template <class InPiece>
std::uint64_t PieceTree::countBefore(std::uint64_t pos, std::uint64_t Node::*count, std::uint64_t Node::*subtreeCount,
                                     InPiece inPiece) const {
    // Descends to the piece holding pos, adding the left subtree's sum and the node's own count
    // for every piece passed on the left. Inside that piece, inPiece counts from its start up to
    // pos. A pos at or past the end gives the total.
    settle();
    std::uint64_t acc = 0;
    const Node* t = root_;
    while (t) {
        const std::uint64_t ll = Len(t->l);
        if (pos < ll) {
            t = t->l;
            continue;
        }
        acc += t->l ? t->l->*subtreeCount : 0;
        pos -= ll;
        if (pos < t->len) return acc + inPiece(buffer(t->buf), t->start, t->start + pos);
        acc += t->*count;
        pos -= t->len;
        t = t->r;
    }
    return acc;
}

template <class InPiece>
std::uint64_t PieceTree::offsetOfCount(std::uint64_t k, std::uint64_t Node::*count, std::uint64_t Node::*subtreeCount,
                                       InPiece inPiece) const {
    settle();
    std::uint64_t off = 0;
    const Node* t = root_;
    while (t) {
        const std::uint64_t lk = t->l ? t->l->*subtreeCount : 0;
        if (k < lk) {
            t = t->l;
            continue;
        }
        k -= lk;
        off += Len(t->l);
        // k counts from 0. inPiece answers with a buffer offset, so subtracting start makes it
        // piece-relative before off adds the text position. A k past the total falls out of the
        // loop and gives size().
        if (k < t->*count) return off + inPiece(buffer(t->buf), t->start, t->start + t->len, k) - t->start;
        k -= t->*count;
        off += t->len;
        t = t->r;
    }
    return size();
}

// breaksEnded leaves out a CR at pos-1 whose LF is at pos, so a position between CR and LF still
// counts as before the pair's break.
std::uint64_t PieceTree::breaksBefore(std::uint64_t pos) const {
    return countBefore(pos, &Node::breaks, &Node::sBreaks, [](const IndexedBuffer& b, std::uint64_t from, std::uint64_t to) {
        return b.breaksEnded(from, to);
    });
}

// n counts from 1 here, offsetOfCount from 0, and the buffer's breakEnd from 1 again, hence n - 1
// going in and k + 1 going on.
std::uint64_t PieceTree::breakEnd(std::uint64_t n) const {
    if (n == 0) { // no break is the 0th
        settle();
        return size();
    }
    return offsetOfCount(n - 1, &Node::breaks, &Node::sBreaks,
                         [](const IndexedBuffer& b, std::uint64_t from, std::uint64_t to, std::uint64_t k) {
                             return b.breakEnd(from, to, k + 1);
                         });
}

std::uint64_t PieceTree::unitsBefore(std::uint64_t pos) const {
    return countBefore(pos, &Node::units, &Node::sUnits, [](const IndexedBuffer& b, std::uint64_t from, std::uint64_t to) {
        return b.units(from, to);
    });
}

std::uint64_t PieceTree::unitByte(std::uint64_t u) const {
    return offsetOfCount(u, &Node::units, &Node::sUnits,
                         [](const IndexedBuffer& b, std::uint64_t from, std::uint64_t to, std::uint64_t k) {
                             return b.unitByte(from, to, k);
                         });
}

std::size_t PieceTree::pieceCount() const { return nodes_; }

std::size_t PieceTree::extraBytes() const {
    settle();
    std::size_t n = nodes_ * sizeof(Node);
    for (const auto& b : buffers_) n += b->indexBytes();
    return n;
}

// One in-order walk checks that no child's prio is above its parent's and that no piece is empty.
// It checks that cached counts equal a fresh scan with next -1, as breaks() counts a final CR, and
// that no CR ends a piece right before an LF starts the next. It also checks that every subtree
// sum adds up and that the walk meets exactly nodes_ nodes.
bool PieceTree::check() const {
    settle();
    bool ok = true;
    int prevLast = -1;
    std::size_t count = 0;
    struct Checker {
        const PieceTree& tree;
        bool& ok;
        int& prevLast;
        std::size_t& count;
        void run(const Node* t, std::uint64_t maxPrio) {
            if (!t) return;
            ++count;
            if (t->prio > maxPrio) ok = false;
            run(t->l, t->prio);
            const std::uint8_t* p = tree.buffer(t->buf).data() + t->start;
            if (t->len == 0) ok = false;
            const scan::Counts c = scan::Count(p, t->len, -1);
            if (c.breaks != t->breaks || c.units != t->units || c.fours != t->fours) ok = false;
            if (prevLast == '\r' && t->len && p[0] == '\n') ok = false;
            if (t->len) prevLast = p[t->len - 1];
            run(t->r, t->prio);
            if (t->sLen != t->len + Len(t->l) + Len(t->r) || t->sBreaks != t->breaks + Breaks(t->l) + Breaks(t->r) ||
                t->sUnits != t->units + Units(t->l) + Units(t->r) || t->sFours != t->fours + Fours(t->l) + Fours(t->r))
                ok = false;
        }
    } checker{*this, ok, prevLast, count};
    checker.run(root_, ~std::uint64_t(0));
    return ok && count == nodes_;
}

} // namespace platform::textedit
