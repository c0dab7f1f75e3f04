// The application-wide undo stack: earlier buffers, newest last. A snapshot is
// the block itself (blocks are never changed once they are a buffer).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/data/MemoryBlock.h"

namespace tarnex {

class UndoManager {
public:
    // The one instance, made on first use with room for 25 + 1 snapshots.
    static UndoManager& This();
    // Tests only: drops the instance, so the next This() starts with an empty stack.
    static void ResetForTests();

    ~UndoManager() = default;
    UndoManager(const UndoManager&) = delete;
    UndoManager& operator=(const UndoManager&) = delete;

    // Pushes `v`; drops the oldest entry first when the last index has already
    // reached MaxUndoItems, so the stack holds up to MaxUndoItems + 1 entries.
    // Past the memory budget the oldest entries go too; the newest always stays.
    void Store(platform::MemoryBlock v);
    // Pops the newest entry; nothing when the stack is empty.
    std::optional<platform::MemoryBlock> GetLast();

    // The bytes the snapshots hold, each shared block counted once.
    std::uint64_t HeldBytes() const;
    // A quarter of the machine's memory; tests set their own (0: the usual one).
    static void SetBudgetForTests(std::uint64_t bytes);

    // The whole stack, to put back after a step that could not finish.
    std::vector<platform::MemoryBlock> Entries() const { return Items; }
    void PutBack(std::vector<platform::MemoryBlock> entries) { Items = std::move(entries); }

    bool HasItems() const { return Count() > 0; }
    std::int64_t Count() const { return static_cast<std::int64_t>(Items.size()); }

private:
    explicit UndoManager(std::int64_t n) { MaxUndoItems = n; }

    std::vector<platform::MemoryBlock> Items;  // oldest at index 0
    std::int64_t MaxUndoItems = 10;
};

} // namespace tarnex
