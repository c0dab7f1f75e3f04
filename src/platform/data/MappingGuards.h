// The mappings guarded against losing their file's bytes, for Os.h's
// GuardMapping on each system. The system's fault handler reads the table on
// whatever thread faulted, perhaps inside a signal handler: atomics only, no lock.
#pragma once

#include <atomic>
#include <cstdint>

namespace platform::os::guards {

struct Guard {
    std::atomic<std::uintptr_t> start{0};  // 0: free; 1: claimed or being released, not live
    std::atomic<std::uintptr_t> end{0};
    std::atomic<bool> cut{false};
};
inline constexpr int kCount = 64;
inline Guard table[kCount];

// Guards the addresses from `start` up to `end`: the guard's number, or -1 when none is free.
inline int Claim(std::uintptr_t start, std::uintptr_t end) {
    for (int i = 0; i < kCount; ++i) {
        std::uintptr_t expected = 0;
        if (table[i].start.compare_exchange_strong(expected, 1)) {
            table[i].cut.store(false);
            table[i].end.store(end, std::memory_order_release);
            table[i].start.store(start, std::memory_order_release);  // live once the start is set
            return i;
        }
    }
    return -1;
}

// The live guard that holds the address `at`, or null.
inline Guard* Holding(std::uintptr_t at) {
    for (Guard& g : table) {
        const std::uintptr_t start = g.start.load(std::memory_order_acquire);
        const std::uintptr_t end = g.end.load(std::memory_order_acquire);
        if (start > 1 && at >= start && at < end)
            return &g;
    }
    return nullptr;
}

inline bool Cut(int guard) { return guard >= 0 && table[guard].cut.load(std::memory_order_acquire); }

inline void Release(int guard) {
    if (guard < 0)
        return;
    table[guard].start.store(1, std::memory_order_release);
    table[guard].end.store(0, std::memory_order_release);
    table[guard].start.store(0, std::memory_order_release);
}

} // namespace platform::os::guards
