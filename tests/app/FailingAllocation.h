// A seam for small allocations: the test binary's own operator new fails the
// n-th allocation made on the arming thread after Arm, once.
#pragma once

namespace tarnex::test::allocation {

void Arm(long n);
// Stops counting; true when the armed allocation failed.
bool Disarm();

} // namespace tarnex::test::allocation
