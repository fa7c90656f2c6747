/*
 * Exercises tsxMalloc and tsxFree through the counters, the fault list and the failure setting
 * that the refhost namespace keeps. That state is shared between tests, so the fixture calls
 * refhost::Reset() before each one. Misuse, such as a negative size or a second free, is expected
 * to end in a recorded fault that the test can read, while a requested failure only returns null
 * and raises the failure count.
 */
#include <string>

#include <gtest/gtest.h>

#include "refhost/RefHost.h"

namespace {

class Allocator : public ::testing::Test {
protected:
  void SetUp() override { refhost::Reset(); }
};

// Matches any part of a message, so a test can check "tsxFree: block " and " freed twice" apart
// from whatever stands between them.
bool HasFault(const std::string& text) {
  for (const std::string& fault : refhost::Faults()) {
    if (fault.find(text) != std::string::npos) {
      return true;
    }
  }
  return false;
}

TEST_F(Allocator, CountsEveryBlock) {
  void* a = tsxMalloc(10);
  void* b = tsxMalloc(20);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  refhost::AllocationStats stats = refhost::Allocations();
  EXPECT_EQ(stats.allocations, 2u);
  EXPECT_EQ(stats.outstandingBlocks, 2u);
  EXPECT_EQ(stats.outstandingBytes, 30u);
  EXPECT_EQ(stats.peakBytes, 30u);

  tsxFree(a);
  // b's 20 bytes and c's 5 make 25 outstanding, but the peak stays at the 30 reached while a and b
  // were both held.
  void* c = tsxMalloc(5);
  stats = refhost::Allocations();
  EXPECT_EQ(stats.allocations, 3u);
  EXPECT_EQ(stats.outstandingBlocks, 2u);
  EXPECT_EQ(stats.outstandingBytes, 25u);
  EXPECT_EQ(stats.peakBytes, 30u);

  // Only the history is cleared: held blocks stay counted, and the peak restarts from the 25 bytes
  // now held, not from zero.
  refhost::ResetCounters();
  stats = refhost::Allocations();
  EXPECT_EQ(stats.allocations, 0u);
  EXPECT_EQ(stats.outstandingBlocks, 2u);
  EXPECT_EQ(stats.peakBytes, 25u);

  tsxFree(b);
  tsxFree(c);
  EXPECT_EQ(refhost::Allocations().outstandingBlocks, 0u);
  EXPECT_EQ(refhost::Allocations().outstandingBytes, 0u);
  EXPECT_TRUE(refhost::Faults().empty());
}

TEST_F(Allocator, ZeroBytesGiveADistinctBlock) {
  void* a = tsxMalloc(0);
  void* b = tsxMalloc(0);
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(refhost::Allocations().outstandingBlocks, 2u);
  tsxFree(a);
  tsxFree(b);
  EXPECT_TRUE(refhost::Faults().empty());
}

TEST_F(Allocator, NegativeSizeIsAFault) {
  EXPECT_EQ(tsxMalloc(-4), nullptr);
  EXPECT_TRUE(HasFault("tsxMalloc: negative size -4"));
  EXPECT_EQ(refhost::Allocations().failedAllocations, 1u);
  EXPECT_EQ(refhost::Allocations().outstandingBlocks, 0u);
}

TEST_F(Allocator, FailsTheNthAllocation) {
  // Requests are numbered from 1 and the setting hits one of them, so the third succeeds. The
  // failed one still counts as a request, hence 3 allocations but 2 blocks.
  refhost::FailAllocation(2);
  void* first = tsxMalloc(8);
  void* second = tsxMalloc(8);
  void* third = tsxMalloc(8);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_NE(third, nullptr);
  const refhost::AllocationStats stats = refhost::Allocations();
  EXPECT_EQ(stats.allocations, 3u);
  EXPECT_EQ(stats.failedAllocations, 1u);
  EXPECT_EQ(stats.outstandingBlocks, 2u);
  tsxFree(first);
  tsxFree(third);
  EXPECT_TRUE(refhost::Faults().empty());
}

TEST_F(Allocator, FailsEveryAllocationFromTheNth) {
  refhost::FailAllocation(2, true);
  void* first = tsxMalloc(8);
  EXPECT_NE(first, nullptr);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(tsxMalloc(8), nullptr);
  }
  refhost::FailAllocation(0);
  void* later = tsxMalloc(8);
  EXPECT_NE(later, nullptr);
  EXPECT_EQ(refhost::Allocations().failedAllocations, 3u);
  tsxFree(first);
  tsxFree(later);
}

TEST_F(Allocator, NumberingStartsAgainAfterResetCounters) {
  void* before = tsxMalloc(1);
  refhost::ResetCounters();
  refhost::FailAllocation(1);
  EXPECT_EQ(tsxMalloc(1), nullptr);
  tsxFree(before);
}

TEST_F(Allocator, BadFreesAreFaults) {
  void* block = tsxMalloc(16);
  tsxFree(block);
  tsxFree(block);
  EXPECT_TRUE(HasFault("tsxFree: block ")) << refhost::Faults().size();
  EXPECT_TRUE(HasFault(" freed twice"));

  int notFromTheHost = 0;
  tsxFree(&notFromTheHost);
  EXPECT_TRUE(HasFault("tsxFree: unknown block"));

  tsxFree(nullptr);
  EXPECT_TRUE(HasFault("tsxFree: null block"));
  // One fault each for the second free, the foreign address and the null; the first free of block
  // adds none.
  EXPECT_EQ(refhost::Faults().size(), 3u);
  EXPECT_EQ(refhost::Allocations().outstandingBlocks, 0u);
}

TEST_F(Allocator, FreshBlocksAreNotZeroed) {
  auto* bytes = static_cast<unsigned char*>(tsxMalloc(4));
  ASSERT_NE(bytes, nullptr);
  EXPECT_NE(bytes[0] | bytes[1] | bytes[2] | bytes[3], 0);
  tsxFree(bytes);
}

TEST_F(Allocator, LoadSceneGivesBackOutstandingBlocksAndStartsAfresh) {
  tsxMalloc(100);
  refhost::FailAllocation(5);
  tsxFree(nullptr);
  refhost::LoadScene({});
  const refhost::AllocationStats stats = refhost::Allocations();
  EXPECT_EQ(stats.allocations, 0u);
  EXPECT_EQ(stats.outstandingBlocks, 0u);
  EXPECT_EQ(stats.peakBytes, 0u);
  EXPECT_TRUE(refhost::Faults().empty());
  // Six requests go past the fifth, which would return null if the setting made before the load
  // were still in force.
  for (int i = 0; i < 6; ++i) {
    void* block = tsxMalloc(1);
    EXPECT_NE(block, nullptr);
    tsxFree(block);
  }
}

} // namespace
