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
    static const std::uint64_t quarter = platform::os::PhysicalMemoryBytes().value_or(std::uint64_t(4) << 30) / 4;
    return quarter;
}
} // namespace

UndoManager& UndoManager::This() {
    if (!mMyInstance) mMyInstance.reset(new UndoManager(25));
    return *mMyInstance;
}

void UndoManager::ResetForTests() { mMyInstance.reset(); }

void UndoManager::Store(platform::MemoryBlock v) {
    const std::int64_t last = Count() - 1;
    if (last >= MaxUndoItems) Items.erase(Items.begin());
    Items.push_back(std::move(v));
    while (Items.size() > 1 && HeldBytes() > Budget())
        Items.erase(Items.begin());
}

std::uint64_t UndoManager::HeldBytes() const {
    std::uint64_t held = 0;
    std::vector<const std::uint8_t*> seen;
    for (const platform::MemoryBlock& b : Items) {
        if (std::find(seen.begin(), seen.end(), b.Data()) != seen.end())
            continue;
        seen.push_back(b.Data());
        held += b.Size();
    }
    return held;
}

void UndoManager::SetBudgetForTests(std::uint64_t bytes) { gBudgetForTests = bytes; }

std::optional<platform::MemoryBlock> UndoManager::GetLast() {
    if (!HasItems()) return std::nullopt;
    platform::MemoryBlock v = std::move(Items.back());
    Items.pop_back();
    return v;
}

} // namespace tarnex
