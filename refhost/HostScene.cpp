// The test hooks that build and inspect the host's scene.
#include <algorithm>
#include <span>
#include <stdexcept>
#include <string>

#include "refhost/HostState.h"

namespace refhost {

namespace {

// The description's otherType counts only for NodeKind::Other; a group or polyhedron gets its
// fixed code whatever otherType holds. KindOf goes the other way.
int32_t TypeCode(const NodeDescription& description) {
  switch (description.kind) {
  case NodeKind::Group:
    return ObjTypeGroup;
  case NodeKind::Polyhedron:
    return ObjTypePolyhedron;
  case NodeKind::Other:
    break;
  }
  return description.otherType;
}

// Copies the description's geometry instead of moving it, so the same SceneDescription can be
// loaded again.
std::unique_ptr<Polyhedron> MakePolyhedron(const NodeDescription& description) {
  auto polyhedron = std::make_unique<Polyhedron>();
  polyhedron->vertices = description.vertices;
  polyhedron->transform = description.transform;
  polyhedron->SetFaces(description.faces);
  polyhedron->FacePointers(); // a loaded polyhedron has its face records ready, as after reading a file
  return polyhedron;
}

} // namespace

// Replaces the whole host state with the described scene. Both checks come before the first
// change, so a scene that is refused with std::invalid_argument leaves the current one untouched.
// Handles from before the call now mean the new scene's nodes, or nothing.
void LoadScene(const SceneDescription& scene) {
  const size_t count = scene.nodes.size();
  for (size_t i = 0; i < count; ++i) {
    // -1 stands for the top level. Node 3, for example, may name -1, 0, 1 or 2. This order rules
    // out cycles, which would keep the walks up the parent links from ending.
    const int parent = scene.nodes[i].parent;
    if (parent < -1 || parent >= static_cast<int>(i)) {
      throw std::invalid_argument("LoadScene: node " + std::to_string(i) + " has parent " +
                                  std::to_string(parent) + "; a parent must come before its children");
    }
  }
  if (scene.selection < -1 || scene.selection >= static_cast<int>(count)) {
    throw std::invalid_argument("LoadScene: selection " + std::to_string(scene.selection) + " is no node");
  }

  HostState& host = Host();
  // Has to run before the state is replaced: the table of outstanding blocks lives in HostState,
  // and their addresses would be lost with it.
  ReleaseAllBlocks();
  // The call log keeps its capacity (its switch is kept apart from the state): a scene after scene of
  // benchmark runs then logs without growing the log again.
  std::vector<CallRecord> callLog = std::move(host.callLog);
  callLog.clear();
  // Clears the faults, the allocation failure switches and the main view along with the nodes. The
  // scene-changed handler is kept outside HostState and stays set.
  host = HostState{};
  host.callLog = std::move(callLog);

  // Sized once, before the loop, so that the references to nodes taken inside it stay valid.
  host.nodes.resize(count);
  host.loadedNodes = count;
  // The last child so far of each node, so that children keep file order without a search.
  std::vector<TsxHandle> lastChild(count, 0);
  for (size_t i = 0; i < count; ++i) {
    const NodeDescription& description = scene.nodes[i];
    Node& node = host.nodes[i];
    const auto handle = static_cast<TsxHandle>(i + 1);
    node.name = description.name;
    node.type = TypeCode(description);
    node.axes = description.axes;
    node.inScene = true;
    if (description.kind == NodeKind::Polyhedron) {
      node.polyhedron = MakePolyhedron(description);
    }
    // Appends the node to its parent's list or to the top level. Parents -1, 0, 0, -1 give handles
    // 1 to 4: firstTopLevel is 1, node 1 has firstChild 2 and next 4, node 2 has next 3, and
    // lastTopLevel ends at 4.
    if (description.parent < 0) {
      if (host.lastTopLevel == 0) {
        host.firstTopLevel = handle;
      } else {
        host.nodes[host.lastTopLevel - 1].next = handle;
      }
      host.lastTopLevel = handle;
    } else {
      const auto parentIndex = static_cast<size_t>(description.parent);
      node.parent = static_cast<TsxHandle>(parentIndex + 1);
      TsxHandle& last = lastChild[parentIndex];
      if (last == 0) {
        host.nodes[parentIndex].firstChild = handle;
      } else {
        host.nodes[last - 1].next = handle;
      }
      last = handle;
    }
  }
  // Index to handle: -1, no selection, becomes the null handle 0.
  host.selection = static_cast<TsxHandle>(scene.selection + 1);
}

void Reset() {
  LoadScene(SceneDescription{});
}

// Drops the nodes made since LoadScene, which are those with handles above loadedNodes, whether or
// not they joined the scene. Loaded nodes keep their handles and geometry.
void DiscardMadeObjects() {
  HostState& host = Host();
  const size_t loaded = host.loadedNodes;
  if (host.nodes.size() <= loaded) {
    return;
  }
  // Added objects join the scene at the end of the top-level list: it ends at its last loaded node.
  TsxHandle lastLoaded = 0;
  // Stops at the first made object. With 3 loaded nodes and the top-level list 1, 3, 4, 5,
  // lastLoaded becomes 3; its next link is then cut and it becomes the end of the list.
  for (TsxHandle h = host.firstTopLevel; h != 0 && h <= loaded; h = host.nodes[h - 1].next) {
    lastLoaded = h;
  }
  host.nodes.resize(loaded);
  if (lastLoaded == 0) {
    host.firstTopLevel = 0;
  } else {
    host.nodes[lastLoaded - 1].next = 0;
  }
  host.lastTopLevel = lastLoaded;
  // The selected node may have been one of those just destroyed.
  if (host.selection > loaded) {
    host.selection = 0;
  }
}

// Searches in handle order, so the first of several equal names wins. Nodes outside the scene are
// found too, as they keep their place in the vector. An empty name finds nothing, although nodes
// may be unnamed.
TsxHandle HandleOf(std::string_view name) {
  if (name.empty()) {
    return 0;
  }
  const std::vector<Node>& nodes = Host().nodes;
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].name == name) {
      return static_cast<TsxHandle>(i + 1);
    }
  }
  return 0;
}

// An unknown handle gives an empty string and, unlike FindNode, records no fault.
std::string NameOf(TsxHandle handle) {
  const std::vector<Node>& nodes = Host().nodes;
  if (handle == 0 || handle > nodes.size()) {
    return {};
  }
  return nodes[handle - 1].name;
}

// 0 clears the selection. An unknown handle records a fault and leaves the selection as it was.
void Select(TsxHandle node) {
  if (node != 0 && FindNode("Select", node) == nullptr) {
    return;
  }
  Host().selection = node;
}

bool RenameNode(TsxHandle node, const std::string& name) {
  std::vector<Node>& nodes = Host().nodes;
  if (node == 0 || node > nodes.size()) {
    return false;
  }
  // A node may be given the name it already has. The empty name has no holder, so several nodes
  // can be unnamed.
  const TsxHandle holder = HandleOf(name);
  if (holder != 0 && holder != node) {
    return false;
  }
  nodes[node - 1].name = name;
  return true;
}

namespace {

// True when `node` and each group above it are in their lists, up to the top level.
bool InTree(const HostState& host, TsxHandle node) {
  // Looks for each node in its own sibling list on the way up. The parent link alone proves
  // nothing: RemoveNode leaves it set on a removed child, and an object that has not joined the
  // scene has parent 0 just like a top-level node.
  for (TsxHandle at = node; at != 0; at = host.nodes[at - 1].parent) {
    const TsxHandle parent = host.nodes[at - 1].parent;
    TsxHandle sibling = parent != 0 ? host.nodes[parent - 1].firstChild : host.firstTopLevel;
    while (sibling != 0 && sibling != at) {
      sibling = host.nodes[sibling - 1].next;
    }
    if (sibling == 0) {
      return false;
    }
  }
  return true;
}

} // namespace

// Unlinks the node but keeps its entry in the vector, so no other handle shifts. What hangs below
// it stays attached to it and leaves the tree with it; removing any of these again returns false,
// because InTree no longer reaches the top level.
bool RemoveNode(TsxHandle node) {
  HostState& host = Host();
  if (node == 0 || node > host.nodes.size() || !InTree(host, node)) {
    return false;
  }
  Node& removed = host.nodes[node - 1];
  // A reference to the list's head, so that removing the first node updates the parent or the top
  // level directly.
  TsxHandle& first = removed.parent != 0 ? host.nodes[removed.parent - 1].firstChild : host.firstTopLevel;
  TsxHandle previous = 0;
  TsxHandle at = first;
  while (at != 0 && at != node) {
    previous = at;
    at = host.nodes[at - 1].next;
  }
  if (at == 0) {
    return false;
  }
  // The selection at or under the node goes with it.
  for (TsxHandle up = host.selection; up != 0; up = host.nodes[up - 1].parent) {
    if (up == node) {
      host.selection = 0;
      break;
    }
  }
  (previous == 0 ? first : host.nodes[previous - 1].next) = removed.next;
  if (removed.parent == 0) {
    // When the only top-level node goes, previous is 0 and the list is empty at both ends. Child
    // lists store no tail, so they need no such step.
    if (host.lastTopLevel == node) {
      host.lastTopLevel = previous;
    }
    removed.inScene = false;
  }
  // Cleared only after the list has taken the link over; otherwise the removed node would still
  // lead to its former siblings.
  removed.next = 0;
  // Comes last, so that the handler sees the finished links and selection.
  NotifySceneChanged();
  return true;
}

void SetMainView(TsxWindow window) {
  Host().mainView = window;
}

// Top-level nodes only, in list order; children are not included.
std::vector<TsxHandle> SceneObjects() {
  const HostState& host = Host();
  std::vector<TsxHandle> objects;
  for (TsxHandle handle = host.firstTopLevel; handle != 0; handle = host.nodes[handle - 1].next) {
    objects.push_back(handle);
  }
  return objects;
}

std::vector<TsxHandle> OrphanObjects() {
  const std::vector<Node>& nodes = Host().nodes;
  std::vector<TsxHandle> orphans;
  for (size_t i = 0; i < nodes.size(); ++i) {
    // Goes by the flag, not by the links: LoadScene sets it on each node, and RemoveNode clears it
    // on a top-level one.
    if (!nodes[i].inScene) {
      orphans.push_back(static_cast<TsxHandle>(i + 1));
    }
  }
  return orphans;
}

namespace {

SceneChangedHandler TheSceneChangedHandler = nullptr;
void* TheSceneChangedContext = nullptr;

// Each face's vertex indices as the polyhedron stores them.
std::vector<std::vector<int32_t>> FaceCornerLists(const Polyhedron& polyhedron) {
  std::vector<std::vector<int32_t>> faces(polyhedron.FaceCount());
  for (size_t f = 0; f < faces.size(); ++f) {
    const std::span<const int32_t> corners = polyhedron.FaceCorners(f);
    faces[f].assign(corners.begin(), corners.end());
  }
  return faces;
}

NodeKind KindOf(int32_t type) {
  return type == ObjTypeGroup        ? NodeKind::Group
         : type == ObjTypePolyhedron ? NodeKind::Polyhedron
                                     : NodeKind::Other;
}

} // namespace

// The context is stored as given and not owned, so it must stay valid while the handler is set. A
// null handler turns notification off.
void SetSceneChangedHandler(SceneChangedHandler handler, void* context) {
  TheSceneChangedHandler = handler;
  TheSceneChangedContext = context;
}

void NotifySceneChanged() {
  if (TheSceneChangedHandler != nullptr) {
    TheSceneChangedHandler(TheSceneChangedContext);
  }
}

bool ViewNode(TsxHandle handle, NodeView& view) {
  const std::vector<Node>& nodes = Host().nodes;
  if (handle == 0 || handle > nodes.size()) {
    return false;
  }
  const Node& node = nodes[handle - 1];
  view.name = node.name;
  view.type = node.type;
  view.parent = node.parent;
  view.firstChild = node.firstChild;
  view.next = node.next;
  return true;
}

TsxHandle Selection() {
  return Host().selection;
}

namespace {

// Null for a bad handle or a node without geometry, with no fault recorded, so that inspecting the
// host leaves its fault list alone.
const Polyhedron* PolyhedronOf(TsxHandle handle) {
  const std::vector<Node>& nodes = Host().nodes;
  return handle == 0 || handle > nodes.size() ? nullptr : nodes[handle - 1].polyhedron.get();
}

} // namespace

// Gives the array lengths CopyPolyhedron needs. Corners are summed face by face, since faces may
// differ in size: a triangle and a quad make 7.
bool SizeOfPolyhedron(TsxHandle handle, PolyhedronSize& size) {
  const Polyhedron* polyhedron = PolyhedronOf(handle);
  if (polyhedron == nullptr) {
    return false;
  }
  size.vertices = polyhedron->vertices.size();
  size.faces = polyhedron->FaceCount();
  size.corners = 0;
  for (size_t f = 0; f < size.faces; ++f) {
    size.corners += polyhedron->FaceCorners(f).size();
  }
  return true;
}

// Writes without checking lengths; the caller sizes the arrays with SizeOfPolyhedron first.
bool CopyPolyhedron(TsxHandle handle, Vector3f* vertices, int32_t* faceSizes, int32_t* corners,
                    Transform3f* transform) {
  const Polyhedron* polyhedron = PolyhedronOf(handle);
  if (polyhedron == nullptr) {
    return false;
  }
  std::copy(polyhedron->vertices.begin(), polyhedron->vertices.end(), vertices);
  for (size_t f = 0; f < polyhedron->FaceCount(); ++f) {
    const std::span<const int32_t> face = polyhedron->FaceCorners(f);
    faceSizes[f] = static_cast<int32_t>(face.size());
    // Faces lie back to back: after a triangle and a quad, corners 0 to 2 belong to the first and
    // 3 to 6 to the second.
    corners = std::copy(face.begin(), face.end(), corners);
  }
  *transform = polyhedron->transform;
  return true;
}

// Moves the mesh out instead of copying it, leaving the node in place with an emptied polyhedron.
// Loaded nodes are refused, so the loaded scene keeps its geometry; that test also catches handle
// 0.
bool TakeMadeMesh(TsxHandle handle, TakenMesh& mesh) {
  HostState& host = Host();
  if (handle <= host.loadedNodes || handle > host.nodes.size() || !host.nodes[handle - 1].polyhedron) {
    return false;
  }
  Node& node = host.nodes[handle - 1];
  Polyhedron& polyhedron = *node.polyhedron;
  FaceList faces = polyhedron.TakeFaces();
  mesh.vertices = std::move(polyhedron.vertices);
  // A container that was moved from need not be empty, so this makes it so.
  polyhedron.vertices.clear();
  mesh.faceCount = faces.faceCount;
  mesh.cornerCount = faces.cornerCount;
  mesh.corners = std::move(faces.cornerVertices);
  mesh.uniformFaces = faces.uniformFaces;
  mesh.uniformCorners = faces.uniformCorners;
  mesh.faceStarts = std::move(faces.faceStarts);
  mesh.transform = polyhedron.transform;
  mesh.axes = node.axes;
  return true;
}

// The reverse of LoadScene: handles become indices into the new list, and parents come before
// their children as LoadScene demands. Starting from the top-level list, it leaves out removed
// nodes and objects that have not joined.
SceneDescription CurrentScene() {
  const HostState& host = Host();
  SceneDescription scene;
  // Depth first, in child order, with a stack of its own: a tree of any depth is walked without recursion.
  struct Pending {
    TsxHandle handle;
    int parent;
  };
  std::vector<Pending> pending;
  const auto pushSiblings = [&](TsxHandle first, int parent) {
    const size_t start = pending.size();
    for (TsxHandle h = first; h != 0; h = host.nodes[h - 1].next) {
      pending.push_back({h, parent});
    }
    // The stack pops from its end, so siblings are reversed to come out in order. With top level
    // 1, 4 and children 2, 3 under 1, it holds 4, 1, then 4, 3, 2, and the nodes come out as 1, 2,
    // 3, 4.
    std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(start), pending.end());
  };
  pushSiblings(host.firstTopLevel, -1);
  while (!pending.empty()) {
    const Pending next = pending.back();
    pending.pop_back();
    const Node& node = host.nodes[next.handle - 1];
    const int index = static_cast<int>(scene.nodes.size());
    NodeDescription& description = scene.nodes.emplace_back();
    description.name = node.name;
    description.kind = KindOf(node.type);
    description.otherType = description.kind == NodeKind::Other ? node.type : 0;
    description.parent = next.parent;
    description.axes = node.axes;
    if (node.polyhedron) {
      const Polyhedron& polyhedron = *node.polyhedron;
      description.vertices = polyhedron.vertices;
      description.transform = polyhedron.transform;
      description.faces = FaceCornerLists(polyhedron);
    } else if (description.kind == NodeKind::Polyhedron) {
      description.kind = NodeKind::Other; // a polyhedron code without geometry cannot be written as one
      description.otherType = node.type;
    }
    // The index can differ from handle - 1, as removed nodes are skipped and the order is that of
    // the tree.
    if (next.handle == host.selection) {
      scene.selection = index;
    }
    if (description.kind == NodeKind::Group) {
      pushSiblings(node.firstChild, index);
    }
  }
  return scene;
}

// Without a polyhedron the result is an empty view with the identity transform, and no fault is
// recorded.
PolyhedronView ViewPolyhedron(TsxHandle handle) {
  PolyhedronView view{};
  const std::vector<Node>& nodes = Host().nodes;
  if (handle == 0 || handle > nodes.size() || !nodes[handle - 1].polyhedron) {
    view.transform = IdentityTransform();
    return view;
  }
  const Node& node = nodes[handle - 1];
  const Polyhedron& polyhedron = *node.polyhedron;
  view.vertices = polyhedron.vertices;
  view.faces = FaceCornerLists(polyhedron);
  view.axes = node.axes;
  view.transform = polyhedron.transform;
  view.adjacencyComputed = polyhedron.adjacencyComputed;
  view.topologyMarked = polyhedron.topologyMarked;
  view.geometryMarked = polyhedron.geometryMarked;
  view.materialsInitialized = polyhedron.materialsInitialized;
  return view;
}

} // namespace refhost
