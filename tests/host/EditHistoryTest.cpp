// The host's undo history and the names it gives made objects: plain C++, so they run natively.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/EditHistory.h"
#include "host/NodeNames.h"

namespace {

using tsxhost::EditHistory;
using tsxhost::SceneState;

// A state with its second field empty; tests that need a scene path get it through MarkSaved.
SceneState State(const std::wstring& snapshot, const std::wstring& what = L"") {
  return {snapshot, L"", what};
}

TEST(EditHistory, UndoAndRedoWalkTheLineAndAPushCutsOffWhatRedoWouldReach) {
  EditHistory history;
  EXPECT_FALSE(history.CanUndo());
  EXPECT_FALSE(history.Changed());
  EXPECT_TRUE(history.Push(State(L"a", L"Open")).empty());
  history.MarkSaved(L"vase.json");
  EXPECT_FALSE(history.Changed());
  history.Push(State(L"b", L"Skin 1 made"));
  history.Push(State(L"c", L"Skin 1 deleted"));
  EXPECT_TRUE(history.Changed());
  EXPECT_FALSE(history.CanRedo());
  // Undo returns the state it arrives at, while UndoneWhat describes the step just left: going
  // from c to b gives c's text.
  EXPECT_EQ(history.Undo().snapshot, L"b");
  EXPECT_EQ(history.UndoneWhat(), L"Skin 1 deleted");
  EXPECT_EQ(history.Undo().snapshot, L"a");
  EXPECT_FALSE(history.Changed()); // back at what the file holds
  EXPECT_EQ(history.Current().scenePath, L"vase.json");
  EXPECT_FALSE(history.CanUndo());
  EXPECT_EQ(history.Undo().snapshot, L"a"); // nothing before the first
  EXPECT_EQ(history.Redo().snapshot, L"b");
  EXPECT_TRUE(history.CanRedo());
  // The history stands at b with c ahead, so pushing d discards c, and Push returns the snapshots
  // it discarded.
  EXPECT_EQ(history.Push(State(L"d")), std::vector<std::wstring>{L"c"});
  EXPECT_FALSE(history.CanRedo());
  EXPECT_EQ(history.Snapshots(), (std::vector<std::wstring>{L"a", L"b", L"d"}));
}

TEST(EditHistory, ASavedStateCutOffOrDroppedLeavesTheSceneChanged) {
  EditHistory history;
  history.Push(State(L"a"));
  history.Push(State(L"b"));
  history.MarkSaved(L"x.json");
  history.Undo();
  EXPECT_TRUE(history.Changed());
  history.Push(State(L"c")); // b, the saved one, is gone
  // c now stands second, where the saved b stood, so remembering the saved state by position alone
  // would wrongly report no change.
  EXPECT_TRUE(history.Changed());
  history.Undo();
  EXPECT_TRUE(history.Changed());
}

TEST(EditHistory, TheOldestStatesGoBeyondTheLimit) {
  // The limit counts the current state too: with 3, the fourth push drops a and leaves two steps
  // to undo.
  EditHistory history(3);
  history.Push(State(L"a"));
  history.MarkSaved(L"x.json");
  history.Push(State(L"b"));
  history.Push(State(L"c"));
  EXPECT_EQ(history.Push(State(L"d")), std::vector<std::wstring>{L"a"});
  EXPECT_EQ(history.Snapshots(), (std::vector<std::wstring>{L"b", L"c", L"d"}));
  history.Undo();
  history.Undo();
  EXPECT_FALSE(history.CanUndo());
  // b is now the first state, as the saved a once was, but must not pass for it.
  EXPECT_TRUE(history.Changed()); // the saved state was dropped
}

// Gaps are filled first: with 1 and 3 taken the answer is 2. Only the exact spelling blocks a
// number, so "Skin" and "Skin 01" leave "Skin 1" free.
TEST(NodeNames, TheFirstFreeNumberFromOne) {
  struct Row {
    std::set<std::wstring> taken;
    std::wstring name;
  };
  const Row rows[] = {
      {{}, L"Skin 1"},
      {{L"Skin 1"}, L"Skin 2"},
      {{L"Skin 1", L"Skin 3"}, L"Skin 2"},
      {{L"Skin 2", L"Skin", L"Skin 01"}, L"Skin 1"},
      {{L"Skin 1", L"Skin 2", L"Skin 3"}, L"Skin 4"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(tsxhost::FirstFreeName(L"Skin", row.taken), row.name);
  }
}

} // namespace
