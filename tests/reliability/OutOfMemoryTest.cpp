// Out of memory at every point: for each scene the command's host allocations are counted (N), then
// the k-th allocation fails once, and again every allocation from the k-th on, for k = 1 to N.
// CheckSkinRun holds each run to one message, no block outstanding, nothing added to the scene, no
// host fault, and a next command on the same state that succeeds.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "skin/SkinCommand.h"
#include "tests/support/SkinRunCheck.h"
#include "tests/support/SkinTestSupport.h"

using skinfuzz::CheckSkinRun;
using skinfuzz::FuzzCase;
using skinfuzz::RunReport;

namespace {

std::string Problems(const RunReport& report) {
  std::string text;
  for (const std::string& problem : report.problems)
    text += "\n  " + problem;
  return text;
}

// Where the k-th allocation falls: two per section while capturing (the record, then its vertex
// buffer), then one index map per section once the cylinder is made.
skinfuzz::Outcome NoMemoryAt(uint64_t k, int sections) {
  const bool capturing = k <= uint64_t(2 * sections);
  return skinfuzz::Refused(skin::errNoMemory, capturing ? int((k - 1) / 2) : sections,
                           /*cylinderLeftOver*/ !capturing);
}

} // namespace

TEST(OutOfMemory, EveryAllocationFailingOnceOrForGoodIsReportedOnceAndLeaksNothing) {
  constexpr int RingSize = 4;
  for (int sections : {1, 2, 5, 50})
    for (bool option : {false, true}) {
      SCOPED_TRACE(testing::Message() << sections << " sections, option " << (option ? "on" : "off"));
      FuzzCase healthy;
      healthy.scene = skintest::StackedSquares(sections, RingSize);
      healthy.applyAxesRotation = option;
      const RunReport baseline = CheckSkinRun(healthy);
      ASSERT_TRUE(baseline.problems.empty()) << Problems(baseline);
      ASSERT_EQ(baseline.outcome, skinfuzz::Made(sections, RingSize));
      const uint64_t allocations = baseline.allocations;
      EXPECT_EQ(allocations, uint64_t(3 * sections)); // a record, a vertex buffer and an index map each

      int runs = 0;
      int broken = 0; // runs with a message too many, a block outstanding, an object added or a host fault
      int cylindersLeftOver = 0;
      for (bool andAllAfter : {false, true})
        for (uint64_t k = 1; k <= allocations; ++k) {
          SCOPED_TRACE(testing::Message()
                       << "allocation " << k << (andAllAfter ? " and all after" : " once"));
          FuzzCase failing = healthy;
          failing.failAllocation = k;
          failing.failAllAfter = andAllAfter;
          const RunReport report = CheckSkinRun(failing);
          ++runs;
          broken += !report.problems.empty();
          cylindersLeftOver += report.outcome.cylinderLeftOver;
          EXPECT_TRUE(report.problems.empty()) << Problems(report);
          EXPECT_EQ(report.outcome, NoMemoryAt(k, sections)) << skinfuzz::Describe(report.outcome);
          EXPECT_EQ(report.shownText, "VLX : 07 - No memory available.");
          EXPECT_EQ(report.allocations, k); // nothing more is asked for after the failure
          ASSERT_TRUE(report.nextOutcome.has_value());
          EXPECT_EQ(*report.nextOutcome, skinfuzz::Made(sections, RingSize));
        }
      std::printf("[ figures  ] %d sections, option %s: N = %llu, %d failing runs, %d broke a promise, "
                  "%d cylinders kept out of the scene\n",
                  sections, option ? "on " : "off", static_cast<unsigned long long>(allocations), runs,
                  broken, cylindersLeftOver);
    }
}

TEST(OutOfMemory, FailureInsideNestedGroupsLeaksNothing) {
  // G: P1, Sub(P2, Sub2(P3)), P4 - the walk is three groups deep when the blocks run out.
  FuzzCase nested;
  const int g = nested.scene.AddGroup("G");
  nested.scene.AddPolyhedron("P1", g, skintest::RegularRing(5, 1));
  const int sub = nested.scene.AddGroup("Sub", g);
  nested.scene.AddPolyhedron("P2", sub, skintest::RegularRing(5, 2));
  const int sub2 = nested.scene.AddGroup("Sub2", sub);
  nested.scene.AddPolyhedron("P3", sub2, skintest::RegularRing(5, 3));
  nested.scene.AddPolyhedron("P4", g, skintest::RegularRing(5, 4));
  nested.scene.selection = g;
  for (uint64_t k = 1; k <= 12; ++k) {
    SCOPED_TRACE(k);
    nested.failAllocation = k;
    const RunReport report = CheckSkinRun(nested);
    EXPECT_TRUE(report.problems.empty()) << Problems(report);
    EXPECT_EQ(report.outcome, NoMemoryAt(k, 4)) << skinfuzz::Describe(report.outcome);
  }
}
