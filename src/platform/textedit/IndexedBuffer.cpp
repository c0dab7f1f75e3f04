/*
 * Fills and answers from the per-chunk running counts of an IndexedBuffer. The constructor sizes
 * the three prefix arrays, then runs indexChunks either on the calling thread or on one worker
 * thread, and indexChunks splits large inputs among up to kMaxThreads threads. Every prefix query
 * goes through wait(), so no count is read before the worker has published ready_. Each query
 * answers with one array entry plus a scan of the partial chunk up to the byte asked. append grows
 * an owned copy and recounts from the chunk that held the old last byte.
 */
#include "platform/textedit/IndexedBuffer.h"

#include "platform/textedit/LineScan.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform::textedit {

namespace {
// Large texts are indexed on several cores: the scan is memory-bound per core.
constexpr std::uint64_t kParallelChunks = 4096; // 16 MiB
constexpr unsigned kMaxThreads = 4;
// Blocks from this size on are indexed while the first screen is shown.
constexpr std::uint64_t kBackground = 16u << 20;

std::atomic<int> gThreadsLeft{-1}; // tests only: threads that may still start (-1: any)
std::mutex gHoldMutex;              // tests only: background indexing held back
std::condition_variable gHoldChanged;
bool gHeld = false;

// A thread, or std::system_error when the system has none to give (address space, thread limits).
template <class F, class... Args>
std::thread StartThread(F&& f, Args&&... args) {
    // A negative limit skips the loop. Otherwise the limit is taken down by one with
    // compare_exchange, which reloads `left` when another thread got there first, and at zero the
    // call throws as a real shortage would. With a limit of 1, the first call starts its thread
    // and leaves 0; the second throws.
    for (int left = gThreadsLeft.load(); left >= 0;)
        if (left == 0) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        else if (gThreadsLeft.compare_exchange_weak(left, left - 1)) break;
    return std::thread(std::forward<F>(f), std::forward<Args>(args)...);
}
} // namespace

void IndexedBuffer::SetThreadLimitForTests(int threads) { gThreadsLeft.store(threads); }

void IndexedBuffer::HoldForTests(bool hold) {
    {
        std::lock_guard lock(gHoldMutex);
        gHeld = hold;
    }
    gHoldChanged.notify_all();
}

bool IndexedBuffer::HeldForTests() {
    std::lock_guard lock(gHoldMutex);
    return gHeld;
}

// Keeps the two most recent indexes by data pointer and size, each held weakly so the cache never
// keeps an index alive. A hit also needs the index still owned somewhere and IsSameBlock to agree,
// since a freed block's address and size can come back for other bytes. Misses overwrite the two
// slots in turn.
std::shared_ptr<const IndexedBuffer> IndexedBuffer::ForBlock(const MemoryBlock& block) {
    // The text view sets the same text into two areas: index it once.
    struct Entry {
        const std::uint8_t* data = nullptr;
        std::uint64_t size = 0;
        std::weak_ptr<const IndexedBuffer> index;
    };
    static std::mutex mutex;
    static Entry recent[2];
    static unsigned nextSlot = 0;
    std::lock_guard lock(mutex);
    for (Entry& e : recent) {
        if (e.data == block.Data() && e.size == block.Size()) {
            if (auto shared = e.index.lock(); shared && shared->block().IsSameBlock(block)) return shared;
        }
    }
    auto made = std::make_shared<const IndexedBuffer>(block, block.Size() >= kBackground);
    recent[nextSlot] = Entry{block.Data(), block.Size(), made};
    nextSlot = (nextSlot + 1) % 2;
    return made;
}

IndexedBuffer::IndexedBuffer() : breakPrefix_(1, 0), unitPrefix_(1, 0), fourPrefix_(1, 0) {}

IndexedBuffer::IndexedBuffer(MemoryBlock block, bool inBackground) : block_(std::move(block)) {
    data_ = block_.Data();
    size_ = block_.Size();
    // Sized here: memory that runs out does so in the caller, not on the worker.
    const std::uint64_t chunks = size_ >> kChunkBits;
    // Only whole chunks get an entry. 10000 bytes give 10000 >> 12 = 2 chunks and entries 0 to 2,
    // and bytes 8192 to 9999 are scanned by each query instead.
    breakPrefix_.assign(chunks + 1, 0);
    unitPrefix_.assign(chunks + 1, 0);
    fourPrefix_.assign(chunks + 1, 0);
    if (!inBackground) {
        indexChunks(0);
        return;
    }
    ready_.store(false, std::memory_order_relaxed);
    try {
        worker_ = StartThread([this] {
            {
                std::unique_lock hold(gHoldMutex);
                gHoldChanged.wait(hold, [this] { return !gHeld || abandoned_.load(std::memory_order_relaxed); });
            }
            indexChunks(0);
            {
                // Storing under mutex_ pairs with the predicate check in wait(): a waiter cannot
                // see false, then fall asleep after the store and miss the notify.
                std::lock_guard lock(mutex_);
                ready_.store(true, std::memory_order_release);
            }
            readyChanged_.notify_all();
        });
    } catch (const std::system_error&) {
        // No thread to be had: the block is indexed before it is shown.
        indexChunks(0);
        ready_.store(true, std::memory_order_release);
    }
}

// abandoned_ is set under gHoldMutex for the same lost-wakeup reason as the hold flag, and the
// count loops look at it every 256 chunks. The join comes before owned_ is freed, because the
// worker reads through data_.
IndexedBuffer::~IndexedBuffer() {
    {
        std::lock_guard lock(gHoldMutex);
        abandoned_.store(true, std::memory_order_relaxed);
    }
    gHoldChanged.notify_all();
    if (worker_.joinable()) worker_.join();
    if (owned_) FreeLarge(owned_, capacity_);
}

void IndexedBuffer::wait() const {
    // The fast path takes no lock. ready() is an acquire load paired with the worker's release
    // store, so the counts written before it are visible.
    if (ready()) return;
    HoldForTests(false);
    std::unique_lock lock(mutex_);
    readyChanged_.wait(lock, [this] { return ready(); });
}

// Entries up to `first` keep their totals. From there on each chunk is counted into entry c+1 and
// the totals are rebuilt, and the arrays are resized each time because append can add whole
// chunks.
void IndexedBuffer::indexChunks(std::uint64_t first) {
    const std::uint64_t chunks = size_ >> kChunkBits;
    breakPrefix_.resize(chunks + 1);
    unitPrefix_.resize(chunks + 1);
    fourPrefix_.resize(chunks + 1);
    if (first >= chunks) return;
    // Per-chunk counts go to entry c+1 first, then become running totals.
    const auto countRange = [this](std::uint64_t from, std::uint64_t to) {
        for (std::uint64_t c = from; c < to; ++c) {
            if ((c & 255) == 0 && abandoned_.load(std::memory_order_relaxed)) return;
            const std::uint64_t start = c << kChunkBits;
            // The byte after the chunk decides a CR in its last byte. Past the buffer's end
            // byteAfter gives -1, so a final CR counts as a break.
            const scan::Counts n = scan::Count(data_ + start, kChunk, byteAfter(start + kChunk));
            breakPrefix_[c + 1] = n.breaks;
            unitPrefix_[c + 1] = n.units;
            fourPrefix_[c + 1] = n.fours;
        }
    };
    const std::uint64_t todo = chunks - first;
    // hardware_concurrency() may return 0, which max turns into 1 and so into the single-threaded
    // path.
    const unsigned threads = todo >= kParallelChunks
                                 ? std::max(1u, std::min(kMaxThreads, std::thread::hardware_concurrency()))
                                 : 1u;
    if (threads > 1) {
        std::thread pool[kMaxThreads];
        const std::uint64_t per = (todo + threads - 1) / threads;
        // Where the ranges that got no thread of their own begin: this thread counts them.
        std::uint64_t unclaimed = std::min(chunks, first + per);
        try {
            // A thread that fails to start ends the loop with `unclaimed` still at the start of
            // its range. For 10000 chunks on 4 threads (2500 each), if the second worker fails,
            // unclaimed is first + 5000, and this thread counts [first + 5000, chunks) after its
            // own first range.
            for (unsigned t = 1; t < threads && unclaimed < chunks; ++t) {
                const std::uint64_t to = std::min(chunks, unclaimed + per);
                pool[t] = StartThread(countRange, unclaimed, to);
                unclaimed = to;
            }
        } catch (const std::system_error&) {
        }
        countRange(first, std::min(chunks, first + per));
        countRange(unclaimed, chunks);
        for (auto& th : pool)
            if (th.joinable()) th.join();
    } else {
        countRange(first, chunks);
    }
    for (std::uint64_t c = first; c < chunks; ++c) {
        breakPrefix_[c + 1] += breakPrefix_[c];
        unitPrefix_[c + 1] += unitPrefix_[c];
        fourPrefix_[c + 1] += fourPrefix_[c];
    }
}

std::uint64_t IndexedBuffer::append(std::string_view bytes) {
    const std::uint64_t at = size_;
    if (bytes.empty()) return at;
    if (size_ + bytes.size() > capacity_) {
        // Growth at least doubles and starts at 64 KiB. With capacity 65536 and size 65000,
        // appending 1000 gives max(131072, 66000, 65536) = 131072. The old bytes are copied before
        // the old allocation is freed.
        const std::uint64_t cap = std::max<std::uint64_t>({capacity_ * 2, size_ + bytes.size(), 64 * 1024});
        auto* grown = static_cast<std::uint8_t*>(AllocateLarge(cap));
        if (size_) std::memcpy(grown, data_, size_);
        if (owned_) FreeLarge(owned_, capacity_);
        owned_ = grown;
        capacity_ = cap;
        data_ = owned_;
    }
    std::memcpy(owned_ + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
    // The chunk that held the old last byte is counted again: a CR there may now be followed by LF.
    indexChunks(at == 0 ? 0 : (at - 1) >> kChunkBits);
    return at;
}

// A whole-chunk total plus a scan of the rest; for x = 5000 that is chunk 1, start 4096, with 904
// bytes scanned. The byte at x is passed as next, so a CR at x-1 before an LF at x is not counted,
// because its break sits on the LF.
std::uint64_t IndexedBuffer::prefixBreaks(std::uint64_t x) const {
    wait();
    const std::uint64_t c = x >> kChunkBits, start = c << kChunkBits;
    return breakPrefix_[c] + scan::CountBreaks(data_ + start, x - start, byteAfter(x));
}

std::uint64_t IndexedBuffer::prefixUnits(std::uint64_t x) const {
    wait();
    const std::uint64_t c = x >> kChunkBits, start = c << kChunkBits;
    return unitPrefix_[c] + scan::CountUnits(data_ + start, x - start);
}

std::uint64_t IndexedBuffer::prefixFours(std::uint64_t x) const {
    wait();
    const std::uint64_t c = x >> kChunkBits, start = c << kChunkBits;
    return fourPrefix_[c] + scan::CountFours(data_ + start, x - start);
}

std::uint64_t IndexedBuffer::breaks(std::uint64_t a, std::uint64_t b) const {
    if (b <= a) return 0;
    std::uint64_t n = prefixBreaks(b) - prefixBreaks(a);
    // The prefix difference counts break bytes inside [a, b). A CR at b-1 followed in the buffer
    // by an LF at b has its break byte outside, yet it ends this piece, so it is added.
    if (data_[b - 1] == '\r' && byteAfter(b) == '\n') ++n;
    return n;
}

std::uint64_t IndexedBuffer::units(std::uint64_t a, std::uint64_t b) const {
    if (b <= a) return 0;
    return prefixUnits(b) - prefixUnits(a);
}

std::uint64_t IndexedBuffer::fours(std::uint64_t a, std::uint64_t b) const {
    if (b <= a) return 0;
    return prefixFours(b) - prefixFours(a);
}

std::uint64_t IndexedBuffer::breakEnd(std::uint64_t a, std::uint64_t b, std::uint64_t k) const {
    const std::uint64_t base = prefixBreaks(a);
    if (k > prefixBreaks(b) - base) return b; // the piece's own last CR
    const std::uint64_t target = base + k;
    wait();
    // upper_bound on target - 1 finds the first entry that reaches target, and one back is the
    // chunk holding that break byte. With totals {0, 3, 7} and target 5 that is entry 2, so the
    // scan covers chunk 1 from byte 4096, or from a if that is later.
    const auto it = std::upper_bound(breakPrefix_.begin(), breakPrefix_.end(), target - 1);
    const std::uint64_t c = static_cast<std::uint64_t>(it - breakPrefix_.begin()) - 1;
    const std::uint64_t s = std::max(a, c << kChunkBits);
    const std::uint64_t need = target - prefixBreaks(s);
    const std::size_t r = scan::FindBreakEnd(data_ + s, size_ - s, -1, need);
    return r == SIZE_MAX ? b : std::min(b, s + r);
}

// u counts from 0. An entry c not above target means unit `target` lies at or after chunk c, so
// the last such entry picks the chunk to scan; prefixUnits has already waited before the array is
// read.
std::uint64_t IndexedBuffer::unitByte(std::uint64_t a, std::uint64_t b, std::uint64_t u) const {
    const std::uint64_t base = prefixUnits(a);
    if (u >= prefixUnits(b) - base) return b;
    const std::uint64_t target = base + u;
    const auto it = std::upper_bound(unitPrefix_.begin(), unitPrefix_.end(), target);
    const std::uint64_t c = static_cast<std::uint64_t>(it - unitPrefix_.begin()) - 1;
    const std::uint64_t s = std::max(a, c << kChunkBits);
    return s + scan::FindUnit(data_ + s, b - s, target - prefixUnits(s));
}

} // namespace platform::textedit
