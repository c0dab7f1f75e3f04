/*
 * Tests the shared UndoManager, a stack of memory-block snapshots kept to the newest 26 and, when
 * a budget is set, to a byte total. GetLast pops and returns the newest snapshot. The stack holds
 * the blocks themselves, so identity is checked with IsSameBlock. UndoManager::Step marks a point
 * in the stack, and TakeBack returns the stack to that point; a nested step undoes only its own
 * changes. Because This() gives one shared instance, every test starts and ends with
 * ResetForTests.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "workbench/UndoManager.h"

using namespace platform;
using namespace tarnex;

namespace {

class Undo : public ::testing::Test {
protected:
    // Clears the shared instance so no test sees another test's snapshots.
    void SetUp() override { UndoManager::ResetForTests(); }
    void TearDown() override { UndoManager::ResetForTests(); }
};

TEST_F(Undo, KeepsTheNewest26AndGivesThemBackNewestFirst) {
    UndoManager& undo = UndoManager::This();
    EXPECT_EQ(&undo, &UndoManager::This());
    EXPECT_FALSE(undo.HasItems());
    EXPECT_FALSE(undo.GetLast().has_value());

    std::vector<MemoryBlock> pushed;
    for (int i = 1; i <= 27; ++i) {
        pushed.push_back(MemoryBlock::FromString(std::to_string(i)));
        undo.Store(pushed.back());
    }
    // The 27th store pushes out the first, so the pops below run from 27 down to 2.
    EXPECT_EQ(undo.Count(), 26);
    for (int i = 27; i >= 2; --i) {
        const auto v = undo.GetLast();
        ASSERT_TRUE(v.has_value()) << i;
        EXPECT_TRUE(v->IsSameBlock(pushed[i - 1])) << i;  // the block itself, not a copy
    }
    EXPECT_FALSE(undo.HasItems());
    EXPECT_FALSE(undo.GetLast().has_value());
    EXPECT_EQ(undo.Count(), 0);
}

TEST_F(Undo, EmptyBlocksAreSnapshotsToo) {
    UndoManager& undo = UndoManager::This();
    undo.Store(MemoryBlock(0));
    undo.Store(MemoryBlock::FromString("x"));
    EXPECT_EQ(undo.GetLast()->View(), "x");
    const auto empty = undo.GetLast();
    ASSERT_TRUE(empty.has_value());
    // A zero-size block is kept as a present snapshot, not treated as absent.
    EXPECT_TRUE(empty->IsPresent());
    EXPECT_EQ(empty->Size(), 0u);
}

// Past the memory budget the oldest snapshots go first and the newest always
// stays; a block held twice (shared, not copied) counts once.
TEST_F(Undo, KeepsWithinTheMemoryBudget) {
    UndoManager::SetBudgetForTests(1000);
    UndoManager& undo = UndoManager::This();
    const MemoryBlock shared = MemoryBlock::FromString(std::string(400, 's'));
    for (int i = 0; i < 5; ++i) undo.Store(shared);
    EXPECT_EQ(undo.Count(), 5);
    // Five stores of one shared block count its 400 bytes once.
    EXPECT_EQ(undo.HeldBytes(), 400u);

    const MemoryBlock a = MemoryBlock::FromString(std::string(400, 'a'));
    const MemoryBlock b = MemoryBlock::FromString(std::string(400, 'b'));
    undo.Store(a);
    undo.Store(b);
    // Adding a and b brings the total to 1200 bytes. Dropping shared copies frees nothing until
    // the last one goes, which leaves 800 bytes in two entries.
    EXPECT_EQ(undo.Count(), 2);
    EXPECT_TRUE(undo.GetLast()->IsSameBlock(b));
    EXPECT_TRUE(undo.GetLast()->IsSameBlock(a));

    const MemoryBlock huge = MemoryBlock::FromString(std::string(5000, 'h'));
    undo.Store(a);
    undo.Store(huge);
    // huge alone is over the 1000-byte budget, yet it stays as the newest while everything older
    // goes.
    EXPECT_EQ(undo.Count(), 1);
    EXPECT_TRUE(undo.GetLast()->IsSameBlock(huge));
    UndoManager::SetBudgetForTests(0);
}

// A step that cannot finish puts back exactly the blocks the stack held when
// it began, whatever the step pushed, popped or pushed out.
TEST_F(Undo, TakeBackPutsTheStackBackAsTheStepFoundIt) {
    UndoManager::SetBudgetForTests(1000);
    const MemoryBlock big = MemoryBlock::FromString(std::string(900, 'b'));
    const auto pushSome = [](UndoManager& u) {
        for (int i = 0; i < 3; ++i) u.Store(MemoryBlock::FromString("new"));
    };
    const struct {
        const char* name;
        std::function<void(UndoManager&)> step;
    } cases[] = {
        {"pushes past the count", pushSome},
        {"a push past the budget", [&](UndoManager& u) { u.Store(big); }},
        {"pops, then pushes", [&](UndoManager& u) {
             u.GetLast();
             u.GetLast();
             pushSome(u);
             u.GetLast();
         }},
        {"pops everything", [](UndoManager& u) { while (u.GetLast()) {} }},
        {"an inner step that finished", [&](UndoManager& u) {
             u.GetLast();
             // An inner step that ends without TakeBack leaves its changes to the outer step,
             // which still reverts them.
             UndoManager::Step inner;
             // 900 bytes on top of the 26 entries exceeds the 1000 budget, so older entries are
             // pushed out.
             u.Store(big);
         }},
        {"an inner step taken back, then a push", [&](UndoManager& u) {
             {
                 UndoManager::Step inner;
                 u.Store(big);
                 // Reverts only the inner push; the pushSome that follows runs on the outer step's
                 // state.
                 inner.TakeBack();
             }
             pushSome(u);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UndoManager::ResetForTests();
        UndoManager& undo = UndoManager::This();
        std::vector<MemoryBlock> held;
        // Fills the stack to its count limit, so any push inside the step pushes an older entry
        // out.
        for (int i = 0; i < 26; ++i) {
            held.push_back(MemoryBlock::FromString("entry " + std::to_string(i)));
            undo.Store(held.back());
        }
        {
            UndoManager::Step step;
            c.step(undo);
            step.TakeBack();
        }
        ASSERT_EQ(undo.Count(), 26);
        for (int i = 25; i >= 0; --i)
            EXPECT_TRUE(undo.GetLast()->IsSameBlock(held[static_cast<std::size_t>(i)])) << i;
    }
    UndoManager::SetBudgetForTests(0);
}

// An inner step that is taken back leaves what the outer step did before it.
TEST_F(Undo, InnerTakeBackKeepsTheOuterStepsChanges) {
    UndoManager& undo = UndoManager::This();
    const MemoryBlock a = MemoryBlock::FromString("a");
    const MemoryBlock b = MemoryBlock::FromString("b");
    UndoManager::Step outer;
    undo.Store(a);
    {
        UndoManager::Step inner;
        undo.Store(b);
        inner.TakeBack();
    }
    ASSERT_EQ(undo.Count(), 1);
    // The outer step ends without TakeBack, so a stays until TearDown clears it.
    EXPECT_TRUE(undo.GetLast()->IsSameBlock(a));
}

} // namespace
