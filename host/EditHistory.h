// EditHistory.h - the scene's undo and redo: a line of states of the scene (each kept as a snapshot, the
// name of a file that holds it), the current one among them, and the one that its own file on disk
// holds. Plain C++, so that it is tested natively.
#ifndef VELDAMO_HOST_EDITHISTORY_H
#define VELDAMO_HOST_EDITHISTORY_H

#include <cstddef>
#include <string>
#include <vector>

namespace tsxhost {

struct SceneState {
  std::wstring snapshot;  // where this state is kept
  std::wstring scenePath; // the file the scene came from or was saved to, "" for none
  std::wstring what;      // the change that made it: "Skin 1 made", "Open", ...
};

class EditHistory {
public:
  explicit EditHistory(size_t limit = 100) : limit_(limit) {}

  // A new state after the current one. The states that Redo would have reached go, and so does the
  // oldest one beyond the limit; their snapshots are given back to be deleted.
  std::vector<std::wstring> Push(SceneState state);
  bool Empty() const { return states_.empty(); }
  const SceneState& Current() const { return states_[current_]; }
  bool CanUndo() const { return !states_.empty() && current_ > 0; }
  bool CanRedo() const { return current_ + 1 < states_.size(); }
  // The state before or after the current one, which becomes current; the change undone or redone is
  // the `what` of the later of the two.
  const SceneState& Undo();
  const SceneState& Redo();
  const std::wstring& UndoneWhat() const { return states_[current_ + 1].what; }
  // The current state is what `path` now holds.
  void MarkSaved(const std::wstring& path);
  // True when the current state is not the one its file holds (changed since it was opened or saved).
  bool Changed() const { return states_.empty() ? false : !saved_.has || saved_.index != current_; }
  // Every snapshot, to delete when the history goes.
  std::vector<std::wstring> Snapshots() const;

private:
  struct Saved {
    bool has = false;
    size_t index = 0;
  };
  size_t limit_;
  std::vector<SceneState> states_;
  size_t current_ = 0;
  Saved saved_;
};

} // namespace tsxhost

#endif
