// The command's state before the first command, in a process of its own: every other test has run a
// command first.
#include "skin/SkinCommand.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(FirstCommand, TheStateBeforeTheFirstCommandIsAllZero) {
  const skin::CommandStateView state = skin::CommandState();
  EXPECT_EQ(state.lastErrorCode, 0);
  EXPECT_EQ(state.sectionCount, 0);
  EXPECT_EQ(state.ringVertexCount, 0);
  EXPECT_EQ(state.skinObject, 0u);
  ASSERT_NE(state.ringStartInSkin, nullptr);
  EXPECT_TRUE(std::all_of(state.ringStartInSkin, state.ringStartInSkin + skin::MaxSections,
                          [](int32_t start) { return start == 0; }));
  for (int n = 0; n < skin::MaxSections; n += 500)
    EXPECT_EQ(skin::CapturedSectionAt(n).ring, nullptr) << n;
  EXPECT_TRUE(skin::SectionTablesEmpty());
}
