// A run of bytes, shared rather than copied: passing a block, keeping it as an
// undo snapshot or turning it into a String shares the same storage.
// An absent block (default-constructed) differs from a present block of size 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace platform {

class MemoryBlock {
public:
    // Absent.
    MemoryBlock() = default;
    // Present, `size` bytes set to zero.
    explicit MemoryBlock(std::size_t size);

    // Present, `size` bytes left unset: for producers that write every byte.
    static MemoryBlock Uninitialized(std::size_t size);
    static MemoryBlock FromBytes(const void* data, std::size_t size);
    static MemoryBlock FromString(std::string_view bytes) { return FromBytes(bytes.data(), bytes.size()); }

    bool IsAbsent() const { return !storage_; }
    bool IsPresent() const { return static_cast<bool>(storage_); }

    std::size_t Size() const { return size_; }
    const std::uint8_t* Data() const;
    std::uint8_t Byte(std::size_t index) const { return Data()[index]; }
    std::span<const std::uint8_t> Span() const { return {Data(), size_}; }
    std::string_view View() const { return {reinterpret_cast<const char*>(Data()), size_}; }

    // Writable bytes; copies first when the storage is shared, so snapshots never change.
    std::uint8_t* MutableData();
    // Drops bytes from the end without moving the rest (producers that over-allocate).
    void Truncate(std::size_t newSize);

    // Same storage object (identity, not content).
    bool IsSameBlock(const MemoryBlock& other) const { return storage_ == other.storage_ && size_ == other.size_; }
    bool ContentEquals(const MemoryBlock& other) const;

    struct Storage;

private:
    std::shared_ptr<Storage> storage_;
    std::size_t size_ = 0;
};

// Raw allocation used for large buffers: placed on transparent huge pages
// where the system offers them, plain heap otherwise.
void* AllocateLarge(std::size_t size);
void FreeLarge(void* p, std::size_t size);

} // namespace platform
