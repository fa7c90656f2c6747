// The host's operations without memory: each gives what its contract gives for a failure (0, a null
// pointer) instead of letting std::bad_alloc reach the plug-in, which may be built with another runtime,
// and the host's state stays as it was. Memory runs out at will through this program's operator new.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "refhost/RefHost.h"

namespace {

// While set, every allocation through operator new fails, as in a host whose address space is spent.
bool OutOfMemory = false;

void* Allocate(size_t size) {
  if (OutOfMemory) {
    throw std::bad_alloc();
  }
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) {
    throw std::bad_alloc();
  }
  return block;
}

} // namespace

void* operator new(size_t size) {
  return Allocate(size);
}
void* operator new[](size_t size) {
  return Allocate(size);
}
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete[](void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, size_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, size_t) noexcept {
  std::free(block);
}

namespace {

// Memory runs out for the lifetime of one of these.
struct NoMemory {
  NoMemory() { OutOfMemory = true; }
  ~NoMemory() { OutOfMemory = false; }
};

class HostWithoutMemory : public ::testing::Test {
protected:
  void SetUp() override {
    refhost::Reset();
    refhost::SetCallLogging(true);
  }
  void TearDown() override { refhost::Reset(); }
};

TEST_F(HostWithoutMemory, CylinderIsRefusedAndTheNextOneGetsTheFreeHandle) {
  TsxHandle refused = 1;
  {
    const NoMemory none;
    refused = tsxCreateCylinder(1001, 1001, 1, 1, 1);
  }
  EXPECT_EQ(refused, 0u);
  // Nothing was left behind: the next cylinder, with memory, is the host's first object.
  const TsxHandle made = tsxCreateCylinder(4, 3, 1, 1, 1);
  EXPECT_EQ(made, 1u);
  EXPECT_EQ(tsxPolyhGetNbrVxs(made), 12);
  EXPECT_TRUE(refhost::Faults().empty());
}

TEST_F(HostWithoutMemory, BlockIsRefusedAndNothingCounted) {
  // The host's own bookkeeping of a block needs memory; without it the block is not given out.
  void* kept = tsxMalloc(16);
  ASSERT_NE(kept, nullptr);
  const refhost::AllocationStats before = refhost::Allocations();
  void* refused = kept;
  {
    const NoMemory none;
    refused = tsxMalloc(12012);
  }
  EXPECT_EQ(refused, nullptr);
  const refhost::AllocationStats after = refhost::Allocations();
  EXPECT_EQ(after.outstandingBlocks, before.outstandingBlocks);
  EXPECT_EQ(after.outstandingBytes, before.outstandingBytes);
  EXPECT_EQ(after.failedAllocations, before.failedAllocations + 1);
  // A block given back without memory to remember it is still given back.
  {
    const NoMemory none;
    tsxFree(kept);
  }
  EXPECT_EQ(refhost::Allocations().outstandingBlocks, before.outstandingBlocks - 1);
  EXPECT_TRUE(refhost::Faults().empty());
}

TEST_F(HostWithoutMemory, FaceRecordsAreRefusedThenMadeWhole) {
  const TsxHandle cylinder = tsxCreateCylinder(5, 4, 1, 1, 1);
  ASSERT_NE(cylinder, 0u);
  FaceRecord** refused = reinterpret_cast<FaceRecord**>(&refused);
  {
    const NoMemory none;
    refused = tsxPolyhGetFaceptrArray(cylinder);
  }
  EXPECT_EQ(refused, nullptr);
  // A refusal leaves no half-made records: asked again with memory, every face is there.
  FaceRecord** faces = tsxPolyhGetFaceptrArray(cylinder);
  ASSERT_NE(faces, nullptr);
  const int32_t faceCount = tsxPolyhGetNbrFaces(cylinder);
  ASSERT_EQ(faceCount, 5 * 3 + 2);
  for (int32_t f = 0; f < faceCount; ++f) {
    SCOPED_TRACE("face " + std::to_string(f));
    ASSERT_NE(faces[f], nullptr);
    EXPECT_EQ(faces[f]->hostHeader, f < 15 ? 4 : 5);
  }
  EXPECT_TRUE(refhost::Faults().empty());
}

TEST_F(HostWithoutMemory, CallsAnswerWithoutTheirLogAndFaults) {
  // A call whose log record or fault text finds no memory still answers; the record is left out.
  const TsxHandle cylinder = tsxCreateCylinder(4, 2, 1, 1, 1);
  ASSERT_NE(cylinder, 0u);
  int32_t vertices = 0;
  TsxHandle unknown = 1;
  {
    const NoMemory none;
    vertices = tsxPolyhGetNbrVxs(cylinder);
    unknown = tsxGNodeGetFirstChild(999); // a fault without memory for its text
    tsxSceneAddObject(cylinder, 0);
  }
  EXPECT_EQ(vertices, 8);
  EXPECT_EQ(unknown, 0u);
  EXPECT_TRUE(refhost::Faults().empty());
  ASSERT_EQ(refhost::SceneObjects().size(), 1u);
  EXPECT_EQ(refhost::SceneObjects()[0], cylinder);
}

} // namespace
