/*
 * Checks the log that the host keeps of tsx calls: one record per call with the function's name, a
 * handle and two numbers, in the order the calls are made. The fixture loads a scene with one
 * group, which gets handle 1, so the first cylinder created is 2.
 */
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "refhost/RefHost.h"

namespace {

class CallLog : public ::testing::Test {
protected:
  void SetUp() override {
    refhost::SceneDescription scene;
    scene.AddGroup("G");
    refhost::LoadScene(scene);
  }
  void TearDown() override { refhost::SetCallLogging(true); }
};

bool operator==(const refhost::CallRecord& a, const refhost::CallRecord& b) {
  return a.function == b.function && a.handle == b.handle && a.arg1 == b.arg1 && a.arg2 == b.arg2;
}

TEST_F(CallLog, RecordsNameHandleAndArguments) {
  tsxGetCurrentSelection();
  tsxSobjGetType(1);
  void* block = tsxMalloc(48);
  const TsxHandle cylinder = tsxCreateCylinder(5, 3, 1, 1, 1);
  Vector3f v{};
  // The inner call is an argument, so it runs and is logged before tsxRotateVecs3f. The 48 bytes
  // of the block are just room for the 3 by 4 floats of a Transform3f.
  tsxRotateVecs3f(1, &v, &v, tsxPolyhGetVxTxmx(cylinder, reinterpret_cast<Transform3f*>(block)));
  tsxSceneAddObject(cylinder, 0);
  tsxFree(block);
  // Pointers don't appear in these records: tsxFree shows the block's size, 48, and
  // tsxRotateVecs3f its count, 1. tsxCreateCylinder keeps its first two arguments only.
  const std::vector<refhost::CallRecord> expected = {
      {"tsxGetCurrentSelection", 0, 0, 0}, {"tsxSobjGetType", 1, 0, 0},    {"tsxMalloc", 0, 48, 0},
      {"tsxCreateCylinder", 0, 5, 3},      {"tsxPolyhGetVxTxmx", 2, 0, 0}, {"tsxRotateVecs3f", 0, 1, 0},
      {"tsxSceneAddObject", 2, 0, 0},      {"tsxFree", 0, 48, 0},
  };
  ASSERT_EQ(refhost::CallLog().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].function);
    EXPECT_TRUE(refhost::CallLog()[i] == expected[i]) << refhost::CallLog()[i].function;
  }
}

TEST_F(CallLog, FailedCallsAreLoggedToo) {
  tsxPolyhGetNbrVxs(0);
  refhost::FailCylinder(true);
  tsxCreateCylinder(4, 4, 1, 1, 1);
  ASSERT_EQ(refhost::CallLog().size(), 2u);
  EXPECT_EQ(refhost::CallLog()[0].function, "tsxPolyhGetNbrVxs");
  EXPECT_EQ(refhost::CallLog()[1].function, "tsxCreateCylinder");
}

TEST_F(CallLog, CanBeSwitchedOffAndCleared) {
  tsxGetCurrentSelection();
  refhost::SetCallLogging(false);
  tsxSobjGetType(1);
  tsxGetMainViewHwnd();
  // The two calls made while logging was off leave no record, and switching it off keeps the one
  // already there.
  EXPECT_EQ(refhost::CallLog().size(), 1u);
  refhost::SetCallLogging(true);
  tsxSobjGetType(1);
  EXPECT_EQ(refhost::CallLog().size(), 2u);
  refhost::ClearCallLog();
  EXPECT_TRUE(refhost::CallLog().empty());
}

TEST_F(CallLog, LoadSceneEmptiesIt) {
  tsxGetCurrentSelection();
  refhost::Reset();
  EXPECT_TRUE(refhost::CallLog().empty());
}

} // namespace
