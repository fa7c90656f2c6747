// The command's state as the public header shows it: the tables' emptiness, the captured sections a
// message handler may read, and what CommandState holds between commands.
#include "skin/SkinCommand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "refhost/RefHost.h"
#include "skin/RingMapping.h"
#include "skin/SectionCapture.h"
#include "skin/SkinErrors.h"
#include "skin/SkinState.h"
#include "tests/skin/SkinStepSupport.h"

using namespace skin;
using skintest::Host;
using skintest::State;

TEST(CommandState, TablesAreEmptyOnlyWhenNoRecordAndNoMapIsHeld) {
  struct Row {
    const char* name;
    std::function<void()> hold; // leaves something in the tables
  };
  const auto captureInto = [](uint16_t slot) {
    skintest::LoadFreshScene(skintest::StackedSquares(1));
    skintest::StartCommandByHand();
    State().SectionCount = slot;
    State().RingVertexCount = 4;
    CaptureSection(State(), Host(), refhost::HandleOf("S0"), false);
    ASSERT_EQ(State().LastErrorCode, errNone);
    ASSERT_NE(State().SectionTable[slot], nullptr);
  };
  const auto mapAlone = [](uint16_t sections) {
    skintest::LoadFreshScene({});
    skintest::StartCommandByHand();
    State().SectionCount = sections;
    State().RingVertexCount = 1;
    State().SkinObject = tsxCreateCylinder(3, sections, 1, 1, 1);
    BuildRingMaps(State(), Host(), State().SkinObject);
    ASSERT_EQ(State().LastErrorCode, errNone);
    ASSERT_NE(State().RingIndexMaps[sections - 1], nullptr);
    ASSERT_EQ(State().SectionTable[0], nullptr);
  };
  const Row rows[] = {
      {"a section captured by hand into the first slot", [&] { captureInto(0); }},
      {"a section captured by hand into the last slot", [&] { captureInto(MaxSections - 1); }},
      {"index maps built alone, one section", [&] { mapAlone(1); }},
      {"index maps built alone, every slot", [&] { mapAlone(MaxSections); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    skintest::MessageRecorder recorder;
    row.hold();
    EXPECT_FALSE(SectionTablesEmpty());
    ReleaseSections(State(), Host());
    EXPECT_TRUE(SectionTablesEmpty());
    EXPECT_EQ(refhost::Allocations().outstandingBlocks, 0u);
  }
}

namespace {

// What a message handler saw of the sections while its box was open.
struct SeenInTheBox {
  uint16_t sectionCount = 0;
  const Vector3f* lastCaptured = nullptr; // CapturedSectionAt(sectionCount - 1)
  const Vector3f* refused = nullptr;      // CapturedSectionAt(sectionCount)
  int shown = 0;
};
SeenInTheBox seen;

void LookIntoTheTables(const char*, SkinMessageKind) {
  seen.sectionCount = CommandState().sectionCount;
  seen.lastCaptured = CapturedSectionAt(seen.sectionCount - 1).ring;
  seen.refused = CapturedSectionAt(seen.sectionCount).ring;
  ++seen.shown;
}

} // namespace

TEST(CommandState, TheSectionBeingRefusedIsNotShownAsCaptured) {
  // The second section's record is in the table when it is refused (its ring face names a vertex it
  // does not have, or its transform turns the Z axis), but it was never counted.
  Transform3f tilt = refhost::IdentityTransform(); // a quarter turn about x
  tilt.m[1][1] = 0;
  tilt.m[1][2] = -1;
  tilt.m[2][1] = 1;
  tilt.m[2][2] = 0;
  struct Row {
    const char* name;
    std::vector<std::vector<int32_t>> faces;
    Transform3f transform;
    bool option;
    int32_t code;
  };
  const Row rows[] = {
      {"a ring face out of range",
       {{0, 1, 2, 7}, {7, 2, 1, 0}},
       refhost::IdentityTransform(),
       false,
       errUnsuitableObject},
      {"a transform that turns the Z axis", {}, tilt, true, errZAxisChanged},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    refhost::SceneDescription scene = skintest::StackedSquares(1);
    scene.AddPolyhedron("Refused", scene.selection, skintest::RegularRing(4), row.transform, {}, row.faces);
    skintest::LoadFreshScene(scene);
    seen = {};
    SetSkinMessageHandler(&LookIntoTheTables);
    BuildSkin(row.option);
    SetSkinMessageHandler(nullptr);
    EXPECT_EQ(State().LastErrorCode, row.code);
    ASSERT_EQ(seen.shown, 1);
    EXPECT_EQ(seen.sectionCount, 1);
    EXPECT_NE(seen.lastCaptured, nullptr);
    EXPECT_EQ(seen.refused, nullptr);
    EXPECT_EQ(CapturedSectionAt(0).ring, nullptr); // given back once the box has closed
  }
}

TEST(CommandState, TheSkinObjectIsTheLastCylinderAskedForAndACommandThatAsksForNoneKeepsIt) {
  skintest::MessageRecorder recorder;
  skintest::LoadFreshScene(skintest::StackedSquares(2));
  BuildSkin(false);
  ASSERT_EQ(State().LastErrorCode, errNone);
  const TsxHandle made = CommandState().skinObject;
  ASSERT_NE(made, 0u);

  refhost::Select(0); // ends before the cylinder
  BuildSkin(false);
  EXPECT_EQ(CommandState().lastErrorCode, errNoObjectSelected);
  EXPECT_EQ(CommandState().skinObject, made);

  refhost::Select(refhost::HandleOf("G"));
  refhost::FailCylinder(true); // asks, and the host makes none
  BuildSkin(false);
  refhost::FailCylinder(false);
  EXPECT_EQ(CommandState().lastErrorCode, errCylinderFailed);
  EXPECT_EQ(CommandState().skinObject, 0u);
}
