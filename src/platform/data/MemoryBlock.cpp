/*
 * Backs MemoryBlock with shared Storage, which holds either bytes it allocated itself or bytes a
 * BlockSource keeps read-only. Copies of a block share the Storage. MutableData makes a private
 * copy when the storage is shared or borrowed, so earlier holders never see the writes. Memory
 * from AllocateLarge must be freed by FreeLarge with the same size, so that both take the same
 * path.
 */
#include "platform/data/MemoryBlock.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/data/Os.h"

namespace platform {

namespace {
constexpr std::size_t kLargeStep = 2u << 20;
constexpr std::size_t kLargeThreshold = 1u << 20;

// Rounds up to whole 2 MiB steps: 3 MiB becomes 4 MiB, and exactly 1 MiB becomes 2 MiB.
std::size_t RoundedLarge(std::size_t size) { return (size + kLargeStep - 1) / kLargeStep * kLargeStep; }

std::atomic<std::size_t> gAllocationLimit{0};
} // namespace

void* AllocateLarge(std::size_t size) {
    if (size < kLargeThreshold) {
        // Zero bytes still get a real allocation, so a present empty block has storage of its own.
        void* p = std::malloc(size ? size : 1);
        if (!p) throw std::bad_alloc();
        return p;
    }
    const std::size_t rounded = RoundedLarge(size);
    void* p = os::AllocateAligned(rounded, kLargeStep);
    if (!p) throw std::bad_alloc();
    return p;
}

void FreeLarge(void* p, std::size_t size) {
    if (size < kLargeThreshold) {
        std::free(p);
        return;
    }
    os::FreeAligned(p);
}

struct MemoryBlock::Storage {
    explicit Storage(std::size_t n) : capacity(n), bytes(static_cast<std::uint8_t*>(Allocate(n))) {}
    Storage(const std::uint8_t* kept, std::size_t n, std::shared_ptr<BlockSource> from)
        : capacity(n), bytes(const_cast<std::uint8_t*>(kept)), source(std::move(from)) {}
    ~Storage() {
        // Borrowed bytes belong to the source; only allocated ones are freed, with the capacity
        // used to allocate them.
        if (!source) FreeLarge(bytes, capacity);
    }
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;
    static void* Allocate(std::size_t n) {
        const std::size_t limit = gAllocationLimit.load(std::memory_order_relaxed);
        // A limit of zero means none; above the limit the failure looks like running out of
        // memory.
        if (limit && n > limit) throw std::bad_alloc();
        return AllocateLarge(n);
    }
    std::size_t capacity;
    std::uint8_t* bytes;
    std::shared_ptr<BlockSource> source;  // set when the bytes live there, read-only
};

MemoryBlock::MemoryBlock(std::size_t size) : storage_(std::make_shared<Storage>(size)), size_(size) {
    std::memset(storage_->bytes, 0, size);
}

MemoryBlock MemoryBlock::Uninitialized(std::size_t size) {
    MemoryBlock b;
    b.storage_ = std::make_shared<Storage>(size);
    b.size_ = size;
    return b;
}

MemoryBlock MemoryBlock::FromBytes(const void* data, std::size_t size) {
    MemoryBlock b = Uninitialized(size);
    if (size) std::memcpy(b.storage_->bytes, data, size);
    return b;
}

const std::uint8_t* MemoryBlock::Data() const {
    // An absent block still yields a valid pointer, so its Span and View are empty rather than
    // null.
    static const std::uint8_t kNothing = 0;
    return storage_ ? storage_->bytes : &kNothing;
}

MemoryBlock MemoryBlock::FromSource(const std::uint8_t* bytes, std::size_t size, std::shared_ptr<BlockSource> source) {
    MemoryBlock b;
    b.storage_ = std::make_shared<Storage>(bytes, size, std::move(source));
    b.size_ = size;
    return b;
}

bool MemoryBlock::SourceChanged() const { return storage_ && storage_->source && storage_->source->Changed(); }

bool MemoryBlock::HeldInMemory() const { return storage_ && (!storage_->source || storage_->source->InMemory()); }

std::string MemoryBlock::SourceName() const { return storage_ && storage_->source ? storage_->source->Name() : std::string(); }

void MemoryBlock::SetAllocationLimitForTests(std::size_t bytes) { gAllocationLimit.store(bytes); }

std::uint8_t* MemoryBlock::MutableData() {
    if (!storage_) return nullptr;
    // The copy takes only size_ bytes, so a tail dropped by Truncate is not carried over.
    if (storage_.use_count() > 1 || storage_->source) *this = FromBytes(storage_->bytes, size_);
    return storage_->bytes;
}

void MemoryBlock::Truncate(std::size_t newSize) {
    // Only shrinks; capacity stays as allocated so FreeLarge still takes the matching path.
    if (newSize < size_) size_ = newSize;
}

bool MemoryBlock::ContentEquals(const MemoryBlock& other) const {
    // Compares content only: an absent block and a present empty block are equal here.
    return size_ == other.size_ && (size_ == 0 || std::memcmp(Data(), other.Data(), size_) == 0);
}

} // namespace platform
