/*
 * Replaces the test binary's global operator new and delete with malloc and free wrappers that can
 * fail one chosen allocation. Arm records the calling thread and a countdown. Each allocation on
 * that thread counts down, and the n-th throws bad_alloc (or returns null for nothrow) and sets
 * the flag that Disarm returns. Allocations on other threads, and any after the countdown reaches
 * zero, go through.
 */
#include "FailingAllocation.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace tarnex::test::allocation {
namespace {
// Zero or below means nothing is counted.
std::atomic<long> countdown{0};
std::atomic<bool> failed{false};
std::thread::id armedThread;

// Arm(3): the first two allocations take countdown from 3 to 1 and go through; the third takes it
// to 0 and fails; later ones see 0 and go through.
bool FailNow() {
    if (countdown.load(std::memory_order_relaxed) <= 0 || std::this_thread::get_id() != armedThread)
        return false;
    if (--countdown != 0)
        return false;
    failed = true;
    return true;
}
} // namespace

void Arm(long n) {
    armedThread = std::this_thread::get_id();
    failed = false;
    // Set last, so counting starts only once thread and flag are in place; Arm(0) fails nothing.
    countdown = n;
}

bool Disarm() {
    countdown = 0;
    return failed;
}

LeaksIgnored::LeaksIgnored() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
}

LeaksIgnored::~LeaksIgnored() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
}

} // namespace tarnex::test::allocation

void* operator new(std::size_t n) {
    if (!tarnex::test::allocation::FailNow())
        if (void* p = std::malloc(n ? n : 1))
            return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return tarnex::test::allocation::FailNow() ? nullptr : std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
// Every allocation here comes from malloc, so every delete form frees; the sized forms ignore the
// size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
