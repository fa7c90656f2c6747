/*
 * Keeps a linear undo history: a list of scene states, the index of the current one and that of
 * the saved one. Push discards the undone states, appends the new one and returns the snapshots of
 * all it dropped. Undo and Redo only move the index, so a first Push must come before them.
 */
#include "host/EditHistory.h"

namespace tsxhost {

std::vector<std::wstring> EditHistory::Push(SceneState state) {
  std::vector<std::wstring> dropped;
  if (!states_.empty()) {
    for (size_t i = current_ + 1; i < states_.size(); ++i) {
      dropped.push_back(states_[i].snapshot);
    }
    states_.resize(current_ + 1);
    if (saved_.has && saved_.index > current_) {
      saved_.has = false; // the state its file holds can no longer be reached
    }
  }
  states_.push_back(std::move(state));
  // With limit 3, a fourth state pushes out the first, and a saved index of 2 becomes 1. The
  // newest state stays even at limit 0.
  while (states_.size() > limit_ && states_.size() > 1) {
    dropped.push_back(states_.front().snapshot);
    states_.erase(states_.begin());
    if (saved_.has && saved_.index == 0) {
      saved_.has = false;
    } else if (saved_.has) {
      --saved_.index;
    }
  }
  current_ = states_.size() - 1;
  return dropped;
}

const SceneState& EditHistory::Undo() {
  if (CanUndo()) {
    --current_;
  }
  return states_[current_];
}

const SceneState& EditHistory::Redo() {
  if (CanRedo()) {
    ++current_;
  }
  return states_[current_];
}

void EditHistory::MarkSaved(const std::wstring& path) {
  if (states_.empty()) {
    return;
  }
  states_[current_].scenePath = path;
  saved_ = {true, current_};
}

std::vector<std::wstring> EditHistory::Snapshots() const {
  std::vector<std::wstring> snapshots;
  for (const SceneState& state : states_) {
    snapshots.push_back(state.snapshot);
  }
  return snapshots;
}

} // namespace tsxhost
