// Exceptions that leave the Skin command: the conversion failure, and whatever the user interface's
// message box may raise (a box it cannot make). The host's blocks must not outlive the command.
#include <gtest/gtest.h>

#include <stdexcept>

#include "refhost/RefHost.h"
#include "skin/SkinCommand.h"
#include "tests/support/SkinTestSupport.h"

using namespace skin;

namespace {

struct BoxFailure : std::runtime_error {
  BoxFailure() : std::runtime_error("no message box") {}
};

void ThrowingMessageBox(const char*, SkinMessageKind) {
  throw BoxFailure();
}

} // namespace

TEST(CommandExceptions, AMessageBoxThatThrowsLeavesNoBlockBehind) {
  struct Row {
    const char* name;
    refhost::SceneDescription scene;
    uint64_t failAllocation;
  };
  refhost::SceneDescription oneFaceLast = skintest::StackedSquares(3);
  oneFaceLast.nodes[3].faces.pop_back();
  refhost::SceneDescription lampLast = skintest::StackedSquares(2);
  lampLast.AddOther("Lamp", 205, 0);
  const Row rows[] = {
      {"unsuitable section after two captured", oneFaceLast, 0},
      {"other object after two sections", lampLast, 0},
      {"no memory for the second index map", skintest::StackedSquares(3), 8},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    refhost::LoadScene(row.scene);
    refhost::FailAllocation(row.failAllocation);
    const size_t objectsBefore = refhost::SceneObjects().size();
    SetSkinMessageHandler(&ThrowingMessageBox);
    EXPECT_THROW(BuildSkin(false), BoxFailure);
    SetSkinMessageHandler(nullptr);
    EXPECT_EQ(refhost::Allocations().outstandingBlocks, 0u);
    EXPECT_TRUE(skintest::TablesEmpty());
    EXPECT_TRUE(refhost::Faults().empty());
    EXPECT_EQ(refhost::SceneObjects().size(), objectsBefore);

    // The next command starts from clean tables and gives everything back as usual.
    refhost::FailAllocation(0);
    skintest::MessageRecorder recorder;
    BuildSkin(false);
    EXPECT_EQ(refhost::Allocations().outstandingBlocks, 0u);
    EXPECT_TRUE(refhost::Faults().empty());
  }
}
