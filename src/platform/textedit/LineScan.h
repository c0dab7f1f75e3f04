// Byte scans behind the text index: line breaks (LF, lone CR, CR LF once) and
// UTF-16 units of UTF-8 bytes. Vectorised with AVX2 where the CPU has it;
// platform::cpu::SetTier(Tier::Plain) makes every routine take the plain path.
//
// A byte at i is a "break byte" when it is LF, or CR not followed by LF; a
// CR LF pair thus counts once, at its LF. `next` is the byte after the range
// (-1 when there is none), which decides a CR in the range's last byte.
// Units: every byte that is not a continuation byte counts one, and a lead
// byte of a four-byte sequence one more (a surrogate pair in UTF-16).
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::textedit::scan {

struct Counts {
    std::uint64_t breaks = 0;
    std::uint64_t units = 0;
    std::uint64_t fours = 0; // lead bytes of four-byte sequences: characters = units - fours
};

Counts Count(const std::uint8_t* p, std::size_t n, int next);
std::uint64_t CountBreaks(const std::uint8_t* p, std::size_t n, int next);
std::uint64_t CountUnits(const std::uint8_t* p, std::size_t n);
std::uint64_t CountFours(const std::uint8_t* p, std::size_t n);

// Offset just past the k-th break byte (k >= 1), or SIZE_MAX when there are fewer.
std::size_t FindBreakEnd(const std::uint8_t* p, std::size_t n, int next, std::uint64_t k);
// Offset of the byte whose units take the running count past u, or n.
std::size_t FindUnit(const std::uint8_t* p, std::size_t n, std::uint64_t u);

} // namespace platform::textedit::scan
