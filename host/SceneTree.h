// SceneTree.h - the scene tree: a tree view of the scene's nodes, groups expandable. Selecting a node
// makes it the host's selection; a click beside every node selects nothing.
#ifndef VELDAMO_HOST_SCENETREE_H
#define VELDAMO_HOST_SCENETREE_H

#include <functional>
#include <string>
#include <unordered_map>

#include <windows.h>

#include "host/SceneModel.h"

namespace tsxhost {

class SceneTree {
public:
  void Create(HWND parent, int id);
  HWND Window() const { return window_; }
  // Shows `scene`, keeping the groups the user collapsed collapsed, and marks the host's selection. The
  // node `newest` (the last one a command made) is shown in bold and scrolled into view.
  void Show(const SceneModel& scene, TsxHandle newest = 0);
  // F2: edits the selected node's name in place; `rename`(node, name) is told the name typed.
  void EditSelectedLabel();
  void OnRename(std::function<void(TsxHandle, const std::wstring&)> rename) { rename_ = std::move(rename); }
  // Handles the tree's WM_NOTIFY, with its answer in `result`; true when the host's selection changed.
  bool OnNotify(const NMHDR& header, LRESULT& result);
  // The tree's custom draw: the selected node stays marked while another window has the focus (the
  // plug-in's tool window, after a click on the plug-in's button). True when `result` is the answer.
  bool OnCustomDraw(NMHDR& header, LRESULT& result);

private:
  HWND window_ = nullptr;
  bool showing_ = false; // selections made while the tree is being filled are not the user's
  std::unordered_map<TsxHandle, std::wstring> names_;
  std::function<void(TsxHandle, const std::wstring&)> rename_;
};

} // namespace tsxhost

#endif
