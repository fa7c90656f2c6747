// Paths of a walk: shared, shown whole up to a depth, with their middle left out beyond it.
#include <gtest/gtest.h>

#include <string>

#include "tools/WalkPaths.h"

namespace {

using tsxskin::WalkPaths;

// The path of a chain of nodes named "n0", "n1", ... `depth` names long.
std::string ChainText(size_t depth) {
  WalkPaths paths;
  int path = WalkPaths::None;
  for (size_t level = 0; level < depth; ++level)
    path = paths.Add(path, "n" + std::to_string(level));
  return paths.Text(path);
}

TEST(WalkPaths, DeepPathsLeaveTheirMiddleOut) {
  struct Row {
    size_t depth;
    std::string text;
  };
  const Row rows[] = {
      {1, "n0"},
      {3, "n0/n1/n2"},
      {12, "n0/n1/n2/n3/n4/n5/n6/n7/n8/n9/n10/n11"},
      {13, "n0/n1/n2/n3/n4/n5/... (1 level) .../n7/n8/n9/n10/n11/n12"},
      {1000, "n0/n1/n2/n3/n4/n5/... (988 levels) .../n994/n995/n996/n997/n998/n999"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.depth);
    EXPECT_EQ(ChainText(row.depth), row.text);
  }
}

TEST(WalkPaths, SiblingsShareTheirParentsPath) {
  WalkPaths paths;
  const int top = paths.Add(WalkPaths::None, "Top");
  const int a = paths.Add(top, "A"), b = paths.Add(top, "B");
  const int below = paths.Add(a, "");
  EXPECT_EQ(paths.Text(a), "Top/A");
  EXPECT_EQ(paths.Text(b), "Top/B");
  EXPECT_EQ(paths.Text(below), "Top/A/");
  EXPECT_EQ(paths.Depth(below), 3u);
}

TEST(WalkPaths, NamesAreValidUtf8AndCut) {
  WalkPaths paths;
  const int top = paths.Add(WalkPaths::None, "G\xFF\xC3");
  const int jp = paths.Add(top, "\xE6\x96\xAD\xE9\x9D\xA2"); // 断面
  const int longName = paths.Add(top, std::string(1000, 'x'));
  EXPECT_EQ(paths.Text(jp), "G\xEF\xBF\xBD\xEF\xBF\xBD/\xE6\x96\xAD\xE9\x9D\xA2");
  EXPECT_EQ(paths.Text(longName), "G\xEF\xBF\xBD\xEF\xBF\xBD/" + std::string(64, 'x') + "...");
}

} // namespace
