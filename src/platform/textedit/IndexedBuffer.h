// One buffer of text bytes with a sparse index: per 4 KiB chunk, the running
// count of break bytes and of UTF-16 units before it. Questions about any
// range (how many breaks, where the k-th ends, which byte holds unit u) cost a
// binary search and at most two partial chunk scans, whatever the size.
// Either fixed (a shared MemoryBlock, never copied) or append-only (typed text).
#pragma once

#include "platform/data/MemoryBlock.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <string_view>
#include <vector>

namespace platform::textedit {

class IndexedBuffer {
public:
    static constexpr unsigned kChunkBits = 12;
    static constexpr std::uint64_t kChunk = std::uint64_t(1) << kChunkBits;

    // Fixed over a block; the index of a block already indexed is shared, not rebuilt.
    // A large block is indexed on worker threads: see ready() and wait().
    static std::shared_ptr<const IndexedBuffer> ForBlock(const MemoryBlock& block);
    // Empty and growable.
    IndexedBuffer();
    explicit IndexedBuffer(MemoryBlock block, bool inBackground = false);
    // Tests only: at most `threads` more threads start (-1: no limit); the others
    // fail as when the system has none to give.
    static void SetThreadLimitForTests(int threads);
    // Tests only: while held, background indexing does not start; a wait() lifts
    // the hold (nothing hangs), so a hold still on shows that nobody waited.
    static void HoldForTests(bool hold);
    static bool HeldForTests();
    ~IndexedBuffer();
    IndexedBuffer(const IndexedBuffer&) = delete;
    IndexedBuffer& operator=(const IndexedBuffer&) = delete;

    // The bytes are there from the start; the counts once ready.
    bool ready() const { return ready_.load(std::memory_order_acquire); }
    void wait() const;

    const std::uint8_t* data() const { return data_; }
    std::uint64_t size() const { return size_; }
    const MemoryBlock& block() const { return block_; }
    // Over a whole block (as opposed to growable).
    bool isBlock() const { return block_.IsPresent(); }

    // Appends (growable buffers only); returns where the bytes start.
    std::uint64_t append(std::string_view bytes);

    // For a piece [a, b) of this buffer: a CR at b-1 is a break of the piece
    // even where the buffer goes on with LF.
    std::uint64_t breaks(std::uint64_t a, std::uint64_t b) const;
    std::uint64_t units(std::uint64_t a, std::uint64_t b) const;
    // Lead bytes of four-byte sequences in [a, b): the piece's characters are its units less these.
    std::uint64_t fours(std::uint64_t a, std::uint64_t b) const;
    // Breaks of [a, x) that have ended by x (a CR at x-1 before an LF at x has not).
    std::uint64_t breaksEnded(std::uint64_t a, std::uint64_t x) const { return x <= a ? 0 : prefixBreaks(x) - prefixBreaks(a); }
    // End of the piece's k-th break, 1 <= k <= breaks(a, b).
    std::uint64_t breakEnd(std::uint64_t a, std::uint64_t b, std::uint64_t k) const;
    // The byte of [a, b) holding the piece's u-th unit (from 0), or b.
    std::uint64_t unitByte(std::uint64_t a, std::uint64_t b, std::uint64_t u) const;

    // Extra memory the index takes.
    std::size_t indexBytes() const {
        wait();
        return (breakPrefix_.capacity() + unitPrefix_.capacity() + fourPrefix_.capacity()) * sizeof(std::uint64_t) +
               capacity_;
    }

private:
    int byteAfter(std::uint64_t x) const { return x < size_ ? data_[x] : -1; }
    std::uint64_t prefixBreaks(std::uint64_t x) const;
    std::uint64_t prefixUnits(std::uint64_t x) const;
    std::uint64_t prefixFours(std::uint64_t x) const;
    void indexChunks(std::uint64_t firstChunk);

    MemoryBlock block_;
    std::uint8_t* owned_ = nullptr;
    std::uint64_t capacity_ = 0;
    const std::uint8_t* data_ = nullptr;
    std::uint64_t size_ = 0;
    // Entry c: counts over bytes [0, c * kChunk), for every whole chunk.
    std::vector<std::uint64_t> breakPrefix_;
    std::vector<std::uint64_t> unitPrefix_;
    std::vector<std::uint64_t> fourPrefix_;

    std::atomic<bool> ready_{true};
    std::atomic<bool> abandoned_{false}; // destroyed while indexing: the workers stop early
    mutable std::mutex mutex_;
    mutable std::condition_variable readyChanged_;
    std::thread worker_;
};

} // namespace platform::textedit
