// A run of bytes, shared rather than copied: passing a block, keeping it as an
// undo snapshot or turning it into a String shares the same storage.
// An absent block (default-constructed) differs from a present block of size 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// Bytes that live elsewhere (a file mapping) and are only read; kept alive as
// long as a block shares them.
class BlockSource {
public:
    virtual ~BlockSource() = default;
    // True once the bytes may differ from those first seen (the file changed).
    virtual bool Changed() const = 0;
    // Where the bytes come from (a path), UTF-8.
    virtual std::string Name() const = 0;
    // True once the bytes have been taken into memory of the program's own.
    virtual bool InMemory() const { return false; }
};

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
    // Present, the `size` bytes at `bytes` that `source` keeps; never written
    // (MutableData copies them first).
    static MemoryBlock FromSource(const std::uint8_t* bytes, std::size_t size, std::shared_ptr<BlockSource> source);

    // True when the bytes come from a source that has changed since.
    bool SourceChanged() const;
    // The name of the source that keeps the bytes; empty for bytes of the block's own.
    std::string SourceName() const;
    // True when the bytes take memory of the program's own: a present block's
    // own bytes, or a source's once it has taken them into memory.
    bool HeldInMemory() const;

    // Tests only: any block larger than `bytes` fails as if memory ran out (0: no limit).
    static void SetAllocationLimitForTests(std::size_t bytes);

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

    // Names the storage without keeping it alive; it never names a later block.
    using Identity = std::weak_ptr<const void>;
    Identity Id() const { return storage_; }
    bool Is(const Identity& id) const { return storage_ && !id.owner_before(storage_) && !storage_.owner_before(id); }

    // Same storage object (identity, not content).
    bool IsSameBlock(const MemoryBlock& other) const { return storage_ == other.storage_ && size_ == other.size_; }
    bool ContentEquals(const MemoryBlock& other) const;

    struct Storage;

private:
    std::shared_ptr<Storage> storage_;
    std::size_t size_ = 0;
};

// Raw allocation used for large buffers: aligned blocks of whole 2 MiB steps
// from 1 MiB up, plain heap below.
void* AllocateLarge(std::size_t size);
void FreeLarge(void* p, std::size_t size);

} // namespace platform
