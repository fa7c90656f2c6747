// MemoryTest.cpp - what the Skin command costs the host, in structure rather than time: the host bytes
// it holds at its peak and the host calls it makes for a bench scene. A change made for speed must
// leave both exactly as they are.
#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <string>

#include "bench/BenchScene.h"
#include "refhost/RefHost.h"
#include "skin/SkinCommand.h"

namespace {

struct Size {
  int sections;
  int ringSize;
};

void RunSkin(const bench::BenchScene& scene, bool logCalls) {
  skin::SetSkinMessageHandler(nullptr);
  refhost::LoadScene(scene.description);
  refhost::SetCallLogging(logCalls);
  skin::BuildSkin(false);
}

// Per section: the record, its 12,012-byte vertex buffer and its 4,004-byte index map, all held at once
// when the maps are made; nothing else is taken from the host's allocator, whatever the ring's size.
TEST(BenchMemory, PeakHoldsThreeFixedBlocksPerSection) {
  const Size sizes[] = {{1, 3}, {10, 32}, {101, 101}, {57, 1000}};
  for (const Size& size : sizes) {
    SCOPED_TRACE(std::to_string(size.sections) + " x " + std::to_string(size.ringSize));
    RunSkin(bench::MakeBenchScene(size.sections, size.ringSize), false);
    ASSERT_EQ(skin::CommandState().lastErrorCode, skin::errNone);

    const refhost::AllocationStats stats = refhost::Allocations();
    const size_t perSection = size_t(skin::SectionRecordBytes()) + 12012 + 4004;
    EXPECT_EQ(stats.peakBytes, size_t(size.sections) * perSection);
    EXPECT_EQ(stats.allocations, 3u * size.sections);
    EXPECT_EQ(stats.failedAllocations, 0u);
    EXPECT_EQ(stats.outstandingBlocks, 0u);
    EXPECT_EQ(stats.outstandingBytes, 0u);
    EXPECT_TRUE(refhost::Faults().empty());
  }
  refhost::Reset();
}

// Every host call of the command, counted by name. The ring size is a multiple of 4, so each ring has
// two start-vertex candidates (its top and bottom vertex, both at x = 0); ring mapping asks one
// distance per ring position.
TEST(BenchCalls, HostCallsPerSectionAreFixed) {
  const int S = 37, R = 64;
  RunSkin(bench::MakeBenchScene(S, R), true);
  ASSERT_EQ(skin::CommandState().lastErrorCode, skin::errNone);

  std::map<std::string, int> counts;
  for (const refhost::CallRecord& call : refhost::CallLog())
    ++counts[std::string(call.function)];

  const std::map<std::string, int> expected = {
      {"tsxGetCurrentSelection", 1},
      {"tsxSobjGetType", S + 1},
      {"tsxGNodeGetFirstChild", 1},
      {"tsxGNodeGetNext", S},
      {"tsxPolyhGetNbrVxs", S},
      {"tsxMalloc", 3 * S},
      {"tsxPolyhGetVxTxmx", S},
      {"tsxGNodeGetAxesPosition", S + 1},
      {"tsxGNodeGetAxesOrientation", S + 1},
      {"tsxPolyhGetVxArray", S + 2},
      {"tsxPolyhGetFaceptrArray", S},
      {"tsxPolyhGetNbrFaces", S},
      {"tsxPolyhGetFaceNormal", 2 * S},
      {"tsxDistanceToPoint3f", 2 * S + S * R},
      {"tsxCreateCylinder", 1},
      {"tsxUnMatrix3f", S},
      {"tsxRotateVecs3f", S},
      {"tsxGetMxTranslation3f", S},
      {"tsxPolyhComputeFaceAdjacency", 1},
      {"tsxPolyhMarkTopologyChange", 1},
      {"tsxPolyhMarkGeomChange", 1},
      {"tsxPolyhInitializeMaterials", 1},
      {"tsxMNodeSetAxesPosition", 1},
      {"tsxMNodeSetAxesOrientation", 1},
      {"tsxSceneAddObject", 1},
      {"tsxFree", 3 * S},
  };
  EXPECT_EQ(counts, expected);
  refhost::Reset();
}

} // namespace
