/*
 * Keeps one application-wide undo stack, trims it by entry count and by a memory budget, and,
 * while any Step is open, logs each change so that the stack can be rolled back. Store and GetLast
 * reserve room in the change log before they touch Items. TakeBack replays the log backwards down
 * to its step's mark, and the log is cleared only when the outermost step ends.
 */
#include "workbench/UndoManager.h"

#include <algorithm>
#include <memory>

#include "platform/data/Os.h"

namespace tarnex {

namespace {
std::unique_ptr<UndoManager> mMyInstance;
std::uint64_t gBudgetForTests = 0;

std::uint64_t Budget() {
    if (gBudgetForTests)
        return gBudgetForTests;
    // Worked out once. When the machine's memory size is unknown, 4 GiB is assumed, which gives a
    // budget of 1 GiB.
    static const std::uint64_t quarter = platform::os::PhysicalMemoryBytes().value_or(std::uint64_t(4) << 30) / 4;
    return quarter;
}
} // namespace

UndoManager& UndoManager::This() {
    // 25 becomes MaxUndoItems, so the stack holds at most 26 entries.
    if (!mMyInstance) mMyInstance.reset(new UndoManager(25));
    return *mMyInstance;
}

void UndoManager::ResetForTests() { mMyInstance.reset(); }

void UndoManager::Record(Change::Kind kind, platform::MemoryBlock block) {
    if (mOpenSteps > 0)
        mChanges.push_back({kind, std::move(block)});  // room reserved before the stack changed
}

void UndoManager::Store(platform::MemoryBlock v) {
    // Room for every change this push can make, before any of them: a record can then not fail.
    if (mOpenSteps > 0)
        mChanges.reserve(mChanges.size() + Items.size() + 2);
    // With 26 entries, last is 25, which reaches MaxUndoItems, so one entry is dropped and the
    // push brings the stack back to 26.
    const std::int64_t last = Count() - 1;
    // Any allocation failure then happens before the oldest entry is dropped and recorded.
    Items.reserve(Items.size() + 1);
    if (last >= MaxUndoItems) {
        Record(Change::Kind::DroppedOldest, Items.front());
        Items.erase(Items.begin());
    }
    Items.push_back(std::move(v));
    Record(Change::Kind::Pushed);
    // The size check keeps the newest entry even when it alone exceeds the budget.
    while (Items.size() > 1 && HeldBytes() > Budget()) {
        Record(Change::Kind::DroppedOldest, Items.front());
        Items.erase(Items.begin());
    }
}

std::uint64_t UndoManager::HeldBytes() const {
    std::uint64_t held = 0;
    // Blocks that share one data pointer are counted once.
    std::vector<const std::uint8_t*> seen;
    for (const platform::MemoryBlock& b : Items) {
        if (!b.HeldInMemory() || std::find(seen.begin(), seen.end(), b.Data()) != seen.end())
            continue;
        seen.push_back(b.Data());
        held += b.Size();
    }
    return held;
}

void UndoManager::SetBudgetForTests(std::uint64_t bytes) { gBudgetForTests = bytes; }

std::optional<platform::MemoryBlock> UndoManager::GetLast() {
    if (!HasItems()) return std::nullopt;
    if (mOpenSteps > 0)
        mChanges.reserve(mChanges.size() + 1);
    // Copied before pop_back, so the log keeps the popped entry for TakeBack.
    platform::MemoryBlock v = Items.back();
    Items.pop_back();
    Record(Change::Kind::Popped, v);
    return v;
}

// The mark is the log length when this step begins. A nested step's TakeBack reverses only the
// changes made after its own mark.
UndoManager::Step::Step() : mark_(This().mChanges.size()) { ++This().mOpenSteps; }

UndoManager::Step::~Step() {
    UndoManager& undo = This();
    // An inner step's end keeps the log, so an enclosing step can still take back what the inner
    // one changed.
    if (--undo.mOpenSteps == 0)
        undo.mChanges.clear();
}

void UndoManager::Step::TakeBack() {
    UndoManager& undo = This();
    std::vector<platform::MemoryBlock>& items = undo.Items;
    // Reversed newest first. A Store that dropped A logs [DroppedOldest A, Pushed]; TakeBack pops
    // the new entry, then puts A back at the front.
    while (undo.mChanges.size() > mark_) {
        Change& c = undo.mChanges.back();
        switch (c.kind) {
        case Change::Kind::Pushed: items.pop_back(); break;
        case Change::Kind::DroppedOldest: items.insert(items.begin(), std::move(c.block)); break;
        case Change::Kind::Popped: items.push_back(std::move(c.block)); break;
        }
        undo.mChanges.pop_back();
    }
}

} // namespace tarnex
