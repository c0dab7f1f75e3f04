// A seam for small allocations: the test binary's own operator new fails the
// n-th allocation made on the arming thread after Arm, once.
#pragma once

namespace tarnex::test::allocation {

void Arm(long n);
// Stops counting; true when the armed allocation failed.
bool Disarm();

// While it lives, what this thread allocates is not taken for a leak under
// AddressSanitizer: Qt is not written to survive a failed allocation, and what
// it loses then (also later, from the state it was left in) is no leak of ours.
class LeaksIgnored {
public:
    LeaksIgnored();
    ~LeaksIgnored();
    LeaksIgnored(const LeaksIgnored&) = delete;
    LeaksIgnored& operator=(const LeaksIgnored&) = delete;
};

} // namespace tarnex::test::allocation
