#include "platform/data/MemoryBlock.h"

#include <cstdlib>
#include <mutex>
#include <vector>
#include <cstring>
#include <new>

#include "platform/data/Os.h"

namespace platform {

namespace {
constexpr std::size_t kHugePage = 2u << 20;
constexpr std::size_t kLargeThreshold = 1u << 20;

std::size_t RoundedLarge(std::size_t size) { return (size + kHugePage - 1) / kHugePage * kHugePage; }

// A few recently freed large regions are kept for reuse: a text edited keystroke by
// keystroke is copied into a block of nearly the same size each time, and fresh
// pages would cost the kernel's zeroing of every one of them.
class RegionCache {
public:
    void* Take(std::size_t bytes) {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < regions_.size(); ++i) {
            if (regions_[i].bytes >= bytes && regions_[i].bytes - bytes <= bytes / 4) {
                void* p = regions_[i].p;
                cachedBytes_ -= regions_[i].bytes;
                regions_.erase(regions_.begin() + static_cast<std::ptrdiff_t>(i));
                return p;
            }
        }
        return nullptr;
    }
    // False when the region is not kept; the caller frees it.
    bool Keep(void* p, std::size_t bytes) {
        if (bytes > kLimit)
            return false;
        std::lock_guard lock(mutex_);
        while (!regions_.empty() && (regions_.size() >= kEntries || cachedBytes_ + bytes > kLimit)) {
            os::FreeAligned(regions_.front().p);
            cachedBytes_ -= regions_.front().bytes;
            regions_.erase(regions_.begin());
        }
        regions_.push_back({p, bytes});
        cachedBytes_ += bytes;
        return true;
    }

private:
    static constexpr std::size_t kEntries = 2;
    static constexpr std::size_t kLimit = std::size_t(1) << 30;
    struct Region { void* p; std::size_t bytes; };
    std::mutex mutex_;
    std::vector<Region> regions_;
    std::size_t cachedBytes_ = 0;
};

RegionCache& Cache() {
    static RegionCache* cache = new RegionCache; // outlives every block freed at exit
    return *cache;
}
}

void* AllocateLarge(std::size_t size) {
    if (size < kLargeThreshold) {
        void* p = std::malloc(size ? size : 1);
        if (!p) throw std::bad_alloc();
        return p;
    }
    const std::size_t rounded = RoundedLarge(size);
    if (void* reused = Cache().Take(rounded))
        return reused;
    void* p = os::AllocateAligned(rounded, kHugePage);
    if (!p) throw std::bad_alloc();
    return p;
}

void FreeLarge(void* p, std::size_t size) {
    if (size < kLargeThreshold) {
        std::free(p);
        return;
    }
    if (!Cache().Keep(p, RoundedLarge(size)))
        os::FreeAligned(p);
}

struct MemoryBlock::Storage {
    explicit Storage(std::size_t n) : capacity(n), bytes(static_cast<std::uint8_t*>(AllocateLarge(n))) {}
    ~Storage() { FreeLarge(bytes, capacity); }
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;
    std::size_t capacity;
    std::uint8_t* bytes;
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
    static const std::uint8_t kNothing = 0;
    return storage_ ? storage_->bytes : &kNothing;
}

std::uint8_t* MemoryBlock::MutableData() {
    if (!storage_) return nullptr;
    if (storage_.use_count() > 1) *this = FromBytes(storage_->bytes, size_);
    return storage_->bytes;
}

void MemoryBlock::Truncate(std::size_t newSize) {
    if (newSize < size_) size_ = newSize;
}

bool MemoryBlock::ContentEquals(const MemoryBlock& other) const {
    return size_ == other.size_ && (size_ == 0 || std::memcmp(Data(), other.Data(), size_) == 0);
}

} // namespace platform
