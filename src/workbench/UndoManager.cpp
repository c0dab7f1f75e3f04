#include "workbench/UndoManager.h"

#include <memory>

namespace tarnex {

namespace {
std::unique_ptr<UndoManager> mMyInstance;
}

UndoManager& UndoManager::This() {
    if (!mMyInstance) mMyInstance.reset(new UndoManager(25));
    return *mMyInstance;
}

void UndoManager::ResetForTests() { mMyInstance.reset(); }

void UndoManager::Store(platform::MemoryBlock v) {
    const std::int64_t last = Count() - 1;
    if (last >= MaxUndoItems) Items.erase(Items.begin());
    Items.push_back(std::move(v));
}

std::optional<platform::MemoryBlock> UndoManager::GetLast() {
    if (!HasItems()) return std::nullopt;
    platform::MemoryBlock v = std::move(Items.back());
    Items.pop_back();
    return v;
}

} // namespace tarnex
