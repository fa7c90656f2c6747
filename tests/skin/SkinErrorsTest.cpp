/*
 * Checks the path from an error code to its message text and kind, and then what reporting a code
 * does to the sections a command holds. The report tests play a command's opening steps by hand:
 * load a scene, reset the counts, collect the sections, and only then report. The skin state is
 * process-wide, so these tests load a fresh scene first, which also releases what an earlier test
 * left in the tables.
 */
#include "skin/SkinErrors.h"

#include <gtest/gtest.h>

#include "refhost/RefHost.h"
#include "skin/SelectionWalk.h"
#include "skin/SkinCommand.h"
#include "skin/SkinState.h"
#include "tests/skin/SkinStepSupport.h"

using namespace skin;
using skintest::Host;
using skintest::MessageRecorder;
using skintest::State;

TEST(SkinErrors, EveryCodeHasItsMessageAndKind) {
  struct Row {
    int32_t code;
    const char* text;
  };
  // The fallback rows probe the gaps inside the listed run (-6, -7, -9, -17) and both neighbours
  // of -1001 to -1006. INT32_MIN has no positive counterpart in 32 bits, so a lookup that negated
  // the code would overflow there.
  const Row rows[] = {
      {-1, "tSX : Something generally went wrong."},
      {-2, "VLX : 07 - No memory available."},
      {-3, "tSX : Null pointer reference."},
      {-4, "tSX : Bad input data."},
      {-5, "tSX : General bad data format."},
      {-8, "tSX : User abort request."},
      {-10, "tSX : Still an error but was reported below."},
      {-11, "tSX : Feature unimplemented."},
      {-12, "tSX : Bad identifier on data or record."},
      {-13, "tSX : Correct file type but wrong version."},
      {-14, "tSX : Object not found."},
      {-15, "tSX : Data overflow for size of result."},
      {-16, "tSX : Value out of range"},
      {-18, "tSX : Subsystem improperly initialized."},
      {-50, "tSX : Error occurred in I/O"},
      {-51, "tSX : Error occurred in Windows"},
      {-1001, "VLX : 01 - No object selected."},
      {-1002, "VLX : 02 - This is unsuitable object for skin."},
      {-1003, "VLX : 03 - This is unsuitable grouping for skin."},
      {-1004, "VLX : 04 - Each section must have the same number of vertices."},
      {-1005, "VLX : 05 - Can not make cylinder primitive."},
      {-1006, "VLX : 06 - Direction of Z Axis is changed. Can not use \"Apply Rotation of Axis\"."},
      {-1999, "VLX : 98 - Other error occurred in skin."},
      // Codes without a row of their own, positive ones included.
      {-6, "VLX : 99 - Undefind error occurred."},
      {-7, "VLX : 99 - Undefind error occurred."},
      {-9, "VLX : 99 - Undefind error occurred."},
      {-17, "VLX : 99 - Undefind error occurred."},
      {-1000, "VLX : 99 - Undefind error occurred."},
      {-1007, "VLX : 99 - Undefind error occurred."},
      {1, "VLX : 99 - Undefind error occurred."},
      {INT32_MIN, "VLX : 99 - Undefind error occurred."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    const SkinMessage message = SkinMessageFor(row.code);
    EXPECT_STREQ(message.text, row.text);
    EXPECT_EQ(message.kind, SkinMessageKind::Error);
  }
  // Zero stands outside the table because its kind differs: it is the one code checked here that
  // is not an Error.
  EXPECT_STREQ(SkinMessageFor(0).text, "VLX : No error.");
  EXPECT_EQ(SkinMessageFor(0).kind, SkinMessageKind::Information);
}

TEST(SkinErrors, ReportShowsOnceRecordsTheCodeAndReleasesAfterTheBoxCloses) {
  skintest::LoadFreshScene(skintest::StackedSquares(3));
  MessageRecorder recorder;
  // Capture three sections by hand, then fail as a later step would.
  skintest::StartCommandByHand();
  CollectSections(State(), Host(), refhost::HandleOf("G"), false);
  ASSERT_EQ(State().SectionCount, 3);
  // Each section holds two blocks, so 3 sections give 6; the count is checked here so that the
  // later 0 proves a release and not an empty start.
  ASSERT_EQ(refhost::Allocations().outstandingBlocks, 6u);

  ReportSkinError(State(), Host(), errVertexCountMismatch);
  ASSERT_EQ(recorder.Shown().size(), 1u);
  EXPECT_EQ(recorder.Shown()[0].text, "VLX : 04 - Each section must have the same number of vertices.");
  EXPECT_EQ(recorder.Shown()[0].kind, SkinMessageKind::Error);
  EXPECT_EQ(recorder.Shown()[0].outstandingBlocks, 6u); // still held while the box was open
  EXPECT_EQ(State().LastErrorCode, errVertexCountMismatch);
  EXPECT_TRUE(skintest::TablesEmpty());
  // A release empties the tables but leaves both counts as they were, here 3 sections of 4
  // vertices, so a nonzero count does not mean that the table entries still exist.
  EXPECT_EQ(State().SectionCount, 3);
  EXPECT_EQ(State().RingVertexCount, 4);
  EXPECT_EQ(refhost::Allocations().outstandingBlocks, 0u);
  EXPECT_TRUE(refhost::Faults().empty());
}

TEST(SkinErrors, ReportOfNoErrorShowsInformationAndStillReleases) {
  skintest::LoadFreshScene(skintest::StackedSquares(2));
  MessageRecorder recorder;
  skintest::StartCommandByHand();
  CollectSections(State(), Host(), refhost::HandleOf("G"), false);
  ASSERT_EQ(refhost::Allocations().outstandingBlocks, 4u);

  // errNone takes the same route as a failure: the 4 blocks of 2 sections go back even though
  // nothing went wrong.
  ReportSkinError(State(), Host(), errNone);
  ASSERT_EQ(recorder.Shown().size(), 1u);
  EXPECT_EQ(recorder.Shown()[0].text, "VLX : No error.");
  EXPECT_EQ(recorder.Shown()[0].kind, SkinMessageKind::Information);
  EXPECT_EQ(State().LastErrorCode, errNone);
  EXPECT_TRUE(skintest::TablesEmpty());
  EXPECT_EQ(refhost::Allocations().outstandingBlocks, 0u);
}

TEST(SkinErrors, ReleaseOfEmptyTablesGivesNothingBackAndIsRepeatable) {
  skintest::LoadFreshScene(skintest::StackedSquares(1));
  MessageRecorder recorder;
  BuildSkin(false);
  const uint16_t sections = State().SectionCount, ring = State().RingVertexCount;
  // The log is cleared after the command has made its own host calls, so that an entry found later
  // can only come from the two releases.
  refhost::ClearCallLog();
  ReleaseSections(State(), Host());
  ReleaseSections(State(), Host());
  EXPECT_TRUE(refhost::CallLog().empty());
  EXPECT_EQ(State().SectionCount, sections);
  EXPECT_EQ(State().RingVertexCount, ring);
  EXPECT_TRUE(refhost::Faults().empty());
}
