// The application-wide undo stack: earlier buffers, newest last. A snapshot is
// the block itself (blocks are never changed once they are a buffer).
#pragma once

#include <cstddef>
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

    // The bytes the snapshots hold in memory, each shared block counted once;
    // bytes that are read where they lie in a file take none and are not counted.
    std::uint64_t HeldBytes() const;
    // A quarter of the machine's memory; tests set their own (0: the usual one).
    static void SetBudgetForTests(std::uint64_t bytes);

    // A command that may not finish: while it runs, the stack remembers what
    // Store and GetLast change (the blocks themselves, no copies), so that
    // TakeBack can put the stack back as it was when the step began. Steps nest.
    class Step {
    public:
        Step();
        ~Step();
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;
        // Needs no memory: the stack only returns to sizes it has had.
        void TakeBack();

    private:
        std::size_t mark_;
    };

    bool HasItems() const { return Count() > 0; }
    std::int64_t Count() const { return static_cast<std::int64_t>(Items.size()); }

private:
    explicit UndoManager(std::int64_t n) : MaxUndoItems(n) {}

    // One change made while a step is open, to be reversed on TakeBack.
    struct Change {
        enum class Kind { Pushed, DroppedOldest, Popped } kind;
        platform::MemoryBlock block;  // the dropped or popped entry
    };
    void Record(Change::Kind kind, platform::MemoryBlock block = {});

    std::vector<platform::MemoryBlock> Items;  // oldest at index 0
    std::int64_t MaxUndoItems;
    std::vector<Change> mChanges;  // since the outermost open step began
    int mOpenSteps = 0;
};

} // namespace tarnex
