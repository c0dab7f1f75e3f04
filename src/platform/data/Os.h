#pragma once
// The operating system's services the program needs, behind one small interface.
// Every OS header and OS-specific call lives in OsPosix.cpp or OsWindows.cpp
// (the build takes one of them); the rest of the code includes only this header.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace platform::os {

// Memory aligned to `alignment` (a power of two, a multiple of the pointer
// size), with a hint to back it by huge pages where the system has them.
// Null when the system refuses; free it with FreeAligned only.
void* AllocateAligned(std::size_t size, std::size_t alignment);
void FreeAligned(void* p);

// The machine's physical memory, and its memory and swap (page file) together:
// the most one process could ever hold. Empty when the system does not say.
std::optional<std::uint64_t> PhysicalMemoryBytes();
std::optional<std::uint64_t> MemoryAndSwapBytes();

// A C++ type name as written in source, from the compiler's mangled name
// (the mangled name itself where the runtime cannot demangle it).
std::string DemangledName(const char* mangled);
// The demangled type of the exception being handled, or empty.
std::string CurrentExceptionTypeName();

} // namespace platform::os
