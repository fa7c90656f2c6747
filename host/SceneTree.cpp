#include "host/SceneTree.h"

#include <commctrl.h>

#include <unordered_map>
#include <unordered_set>

namespace tsxhost {

void SceneTree::Create(HWND parent, int id) {
  window_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_TREEVIEWW, L"Scene",
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES |
                                TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_EDITLABELS,
                            0, 0, 0, 0, parent, reinterpret_cast<HMENU>(INT_PTR(id)),
                            reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
}

void SceneTree::Show(const SceneModel& scene, TsxHandle newest) {
  // Groups the user collapsed stay collapsed; new groups open, so that a new skin is seen at once.
  std::unordered_set<TsxHandle> collapsed;
  for (HTREEITEM item = TreeView_GetRoot(window_); item != nullptr;) {
    TVITEMW read{};
    read.mask = TVIF_PARAM | TVIF_STATE | TVIF_CHILDREN;
    read.hItem = item;
    read.stateMask = TVIS_EXPANDED;
    TreeView_GetItem(window_, &read);
    if (read.cChildren != 0 && (read.state & TVIS_EXPANDED) == 0) {
      collapsed.insert(TsxHandle(read.lParam));
    }
    HTREEITEM next = TreeView_GetChild(window_, item);
    while (next == nullptr && item != nullptr) {
      next = TreeView_GetNextSibling(window_, item);
      if (next == nullptr) {
        item = TreeView_GetParent(window_, item);
      } else {
        break;
      }
    }
    item = next;
  }

  showing_ = true;
  SendMessageW(window_, WM_SETREDRAW, FALSE, 0);
  TreeView_DeleteAllItems(window_);
  std::unordered_map<TsxHandle, const SceneMesh*> meshes;
  for (const SceneMesh& mesh : scene.meshes) {
    meshes.emplace(mesh.handle, &mesh);
  }
  std::vector<HTREEITEM> items(scene.nodes.size(), nullptr);
  HTREEITEM selected = nullptr, newestItem = nullptr;
  names_.clear();
  for (size_t i = 0; i < scene.nodes.size(); ++i) {
    const SceneNode& node = scene.nodes[i];
    const auto mesh = meshes.find(node.handle);
    std::wstring label = NodeLabel(node, mesh == meshes.end() ? nullptr : mesh->second);
    TVINSERTSTRUCTW insert{};
    insert.hParent = node.parent < 0 ? TVI_ROOT : items[size_t(node.parent)];
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_STATE;
    insert.item.pszText = label.data();
    insert.item.lParam = LPARAM(node.handle);
    insert.item.stateMask = TVIS_BOLD;
    insert.item.state = node.handle == newest ? TVIS_BOLD : 0;
    items[i] = TreeView_InsertItem(window_, &insert);
    names_[node.handle] = node.name;
    if (node.handle == newest) {
      newestItem = items[i];
    }
    if (node.handle == scene.selection) {
      selected = items[i];
    }
  }
  for (size_t i = 0; i < scene.nodes.size(); ++i) {
    if (scene.nodes[i].type == ObjTypeGroup && !collapsed.count(scene.nodes[i].handle)) {
      TreeView_Expand(window_, items[i], TVE_EXPAND);
    }
  }
  TreeView_SelectItem(window_, selected);
  if (newestItem != nullptr) {
    TreeView_EnsureVisible(window_, newestItem);
  } else if (selected != nullptr) {
    TreeView_EnsureVisible(window_, selected);
  }
  SendMessageW(window_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(window_, nullptr, TRUE);
  showing_ = false;
}

void SceneTree::EditSelectedLabel() {
  if (HTREEITEM selected = TreeView_GetSelection(window_); selected != nullptr) {
    SetFocus(window_);
    TreeView_EditLabel(window_, selected);
  }
}

bool SceneTree::OnCustomDraw(NMHDR& header, LRESULT& result) {
  if (header.hwndFrom != window_ || header.code != NM_CUSTOMDRAW) {
    return false;
  }
  auto& draw = reinterpret_cast<NMTVCUSTOMDRAW&>(header);
  if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) {
    result = CDRF_NOTIFYITEMDRAW;
  } else if (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT &&
             reinterpret_cast<HTREEITEM>(draw.nmcd.dwItemSpec) == TreeView_GetSelection(window_)) {
    draw.clrText = GetSysColor(COLOR_HIGHLIGHTTEXT);
    draw.clrTextBk = GetSysColor(GetFocus() == window_ ? COLOR_HIGHLIGHT : COLOR_BTNSHADOW);
    result = CDRF_DODEFAULT;
  } else {
    result = CDRF_DODEFAULT;
  }
  return true;
}

bool SceneTree::OnNotify(const NMHDR& header, LRESULT& result) {
  result = 0;
  if (header.hwndFrom != window_ || showing_) {
    return false;
  }
  if (header.code == TVN_SELCHANGINGW) {
    // A tree that takes the focus with nothing selected selects its first node by itself (as the
    // cause "unknown"): the user chose nothing, so the change is refused. Clicks and keys pass.
    const auto& change = reinterpret_cast<const NMTREEVIEWW&>(header);
    result = change.action == TVC_UNKNOWN && change.itemNew.hItem != nullptr ? TRUE : FALSE;
    return false;
  }
  if (header.code == TVN_BEGINLABELEDITW) {
    // A click on the selected node starts its edit a double-click time later; by then the keyboard may
    // be in another window (a plug-in's), whose focus the edit box must not take. F2 and Edit > Rename
    // give the tree the focus first.
    if (GetFocus() != window_) {
      result = TRUE;
      return false;
    }
    // The label says what the node is; the edit is of its name alone.
    const auto& edit = reinterpret_cast<const NMTVDISPINFOW&>(header);
    const auto name = names_.find(TsxHandle(edit.item.lParam));
    if (HWND box = TreeView_GetEditControl(window_); box != nullptr && name != names_.end()) {
      SetWindowTextW(box, name->second.c_str());
      SendMessageW(box, EM_SETSEL, 0, -1);
    }
    result = FALSE;
    return false;
  }
  if (header.code == TVN_ENDLABELEDITW) {
    const auto& edit = reinterpret_cast<const NMTVDISPINFOW&>(header);
    if (edit.item.pszText != nullptr && rename_) {
      rename_(TsxHandle(edit.item.lParam), edit.item.pszText);
    }
    result = FALSE; // the label is made anew from the scene
    return false;
  }
  if (header.code == TVN_SELCHANGEDW) {
    const auto& change = reinterpret_cast<const NMTREEVIEWW&>(header);
    refhostSelect(change.itemNew.hItem != nullptr ? TsxHandle(change.itemNew.lParam) : 0);
    return true;
  }
  if (header.code == NM_CLICK) {
    TVHITTESTINFO hit{};
    GetCursorPos(&hit.pt);
    ScreenToClient(window_, &hit.pt);
    TreeView_HitTest(window_, &hit);
    if (hit.hItem == nullptr) {
      // Beside every node: nothing is selected, in the tree and in the host.
      showing_ = true;
      TreeView_SelectItem(window_, nullptr);
      showing_ = false;
      refhostSelect(0);
      return true;
    }
  }
  return false;
}

} // namespace tsxhost
