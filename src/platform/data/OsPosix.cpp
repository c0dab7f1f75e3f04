#include "platform/data/Os.h"

#include <cxxabi.h>
#include <sys/mman.h>
#include <sys/sysinfo.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace platform::os {

void* AllocateAligned(std::size_t size, std::size_t alignment) {
    const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
    void* p = std::aligned_alloc(alignment, rounded ? rounded : alignment);
#ifdef MADV_HUGEPAGE
    if (p) madvise(p, rounded, MADV_HUGEPAGE); // a refusal only costs speed
#endif
    return p;
}

void FreeAligned(void* p) { std::free(p); }

namespace {
std::optional<struct sysinfo> SystemInfo() {
    struct sysinfo info {};
    if (sysinfo(&info) != 0) return std::nullopt;
    return info;
}
} // namespace

std::optional<std::uint64_t> PhysicalMemoryBytes() {
    const auto info = SystemInfo();
    if (!info) return std::nullopt;
    return std::uint64_t(info->totalram) * info->mem_unit;
}

std::optional<std::uint64_t> MemoryAndSwapBytes() {
    const auto info = SystemInfo();
    if (!info) return std::nullopt;
    return (std::uint64_t(info->totalram) + info->totalswap) * info->mem_unit;
}

std::string DemangledName(const char* mangled) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

std::string CurrentExceptionTypeName() {
    const std::type_info* type = abi::__cxa_current_exception_type();
    return type ? DemangledName(type->name()) : std::string();
}

} // namespace platform::os
