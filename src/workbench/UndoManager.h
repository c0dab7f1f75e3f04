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
    void Store(platform::MemoryBlock v);
    // Pops the newest entry; nothing when the stack is empty.
    std::optional<platform::MemoryBlock> GetLast();

    bool HasItems() const { return Count() > 0; }
    std::int64_t Count() const { return static_cast<std::int64_t>(Items.size()); }

private:
    explicit UndoManager(std::int64_t n) { MaxUndoItems = n; }

    std::vector<platform::MemoryBlock> Items;  // oldest at index 0
    std::int64_t MaxUndoItems = 10;
};

} // namespace tarnex
