#include "platform/data/Os.h"

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <malloc.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

// MinGW's GCC runtime carries the Itanium C++ ABI; MSVC's type names are already readable.
#if defined(__GNUC__)
#include <cxxabi.h>
#endif

namespace platform::os {

void* AllocateAligned(std::size_t size, std::size_t alignment) {
    // Large pages need a privilege ordinary users lack: no hint is given.
    return _aligned_malloc(size ? size : 1, alignment);
}

void FreeAligned(void* p) { _aligned_free(p); }

namespace {
std::optional<MEMORYSTATUSEX> MemoryStatus() {
    MEMORYSTATUSEX status {};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return std::nullopt;
    return status;
}
} // namespace

std::optional<std::uint64_t> PhysicalMemoryBytes() {
    const auto status = MemoryStatus();
    if (!status) return std::nullopt;
    return status->ullTotalPhys;
}

std::optional<std::uint64_t> MemoryAndSwapBytes() {
    // The commit limit: physical memory plus the page files.
    const auto status = MemoryStatus();
    if (!status) return std::nullopt;
    return status->ullTotalPageFile;
}

std::string DemangledName(const char* mangled) {
#if defined(__GNUC__)
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(mangled);
#else
    return mangled;
#endif
}

std::string CurrentExceptionTypeName() {
#if defined(__GNUC__)
    const std::type_info* type = abi::__cxa_current_exception_type();
    return type ? DemangledName(type->name()) : std::string();
#else
    return {};
#endif
}

} // namespace platform::os
