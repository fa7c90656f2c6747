// The allocator's recycling: a block given back serves the next request of its size, and every check of
// the allocator holds for it as for a new block.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "refhost/RefHost.h"

namespace {

// Switches recycling on after Reset() and off again in TearDown(), so that the setting can't carry
// over into other tests of the same process.
class BlockRecycling : public ::testing::Test {
protected:
  void SetUp() override {
    refhost::Reset();
    refhost::SetBlockRecycling(true);
  }
  void TearDown() override { refhost::SetBlockRecycling(false); }
};

bool HasFault(const std::string& text) {
  for (const std::string& fault : refhost::Faults())
    if (fault.find(text) != std::string::npos)
      return true;
  return false;
}

TEST_F(BlockRecycling, AFreedBlockServesTheNextRequestOfItsSizeFilledAsNew) {
  auto* block = static_cast<unsigned char*>(tsxMalloc(64));
  ASSERT_NE(block, nullptr);
  // Wiping the first fill gives the check below its meaning: 0xA5 in all 64 bytes can then only
  // come from the second tsxMalloc.
  std::memset(block, 0, 64);
  tsxFree(block);
  void* other = tsxMalloc(32); // another size: a block of its own
  auto* again = static_cast<unsigned char*>(tsxMalloc(64));
  EXPECT_EQ(again, block);
  EXPECT_NE(other, block);
  for (int i = 0; i < 64; ++i)
    ASSERT_EQ(again[i], 0xA5) << "byte " << i;
  const refhost::AllocationStats stats = refhost::Allocations();
  EXPECT_EQ(stats.outstandingBlocks, 2u);
  EXPECT_EQ(stats.outstandingBytes, 96u);
  tsxFree(again);
  tsxFree(other);
  EXPECT_TRUE(refhost::Faults().empty());
}

TEST_F(BlockRecycling, AKeptBlockFreedAgainIsADoubleFree) {
  void* block = tsxMalloc(16);
  tsxFree(block);
  // The allocator keeps the block for reuse, but it is no longer the caller's, so this free must
  // be reported and the block count must stay at zero.
  tsxFree(block);
  EXPECT_TRUE(HasFault("freed twice"));
  EXPECT_EQ(refhost::Allocations().outstandingBlocks, 0u);
}

TEST_F(BlockRecycling, FailuresOnRequestStillFail) {
  void* block = tsxMalloc(16);
  tsxFree(block);
  refhost::ResetCounters();
  // A kept block of 16 bytes is ready, yet the request must return null: a requested failure comes
  // before reuse. Clearing the counters made this request number 1.
  refhost::FailAllocation(1);
  EXPECT_EQ(tsxMalloc(16), nullptr);
  EXPECT_EQ(refhost::Allocations().failedAllocations, 1u);
}

TEST_F(BlockRecycling, SwitchedOffTheBlocksGoBackAndNewOnesAreNew) {
  void* block = tsxMalloc(4096);
  tsxFree(block);
  // Done while a freed block is still kept, so the switch has to deal with that block as well as
  // with later requests.
  refhost::SetBlockRecycling(false);
  void* fresh = tsxMalloc(4096);
  ASSERT_NE(fresh, nullptr);
  tsxFree(fresh);
  EXPECT_TRUE(refhost::Faults().empty());
  EXPECT_EQ(refhost::Allocations().outstandingBlocks, 0u);
}

} // namespace
