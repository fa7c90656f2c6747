// Host operations on the scene graph: selection, node types, children, axes, adding objects, main view.
#include <cstring>
#include <string>

#include "refhost/HostState.h"

using namespace refhost;

extern "C" {

TsxHandle TSXAPI tsxGetCurrentSelection(void) {
  LogCall("tsxGetCurrentSelection");
  return Host().selection;
}

int32_t TSXAPI tsxSobjGetType(TsxHandle node) {
  LogCall("tsxSobjGetType", node);
  const Node* found = FindNode("tsxSobjGetType", node);
  return found != nullptr ? found->type : 0;
}

TsxHandle TSXAPI tsxGNodeGetFirstChild(TsxHandle group) {
  LogCall("tsxGNodeGetFirstChild", group);
  const Node* found = FindNode("tsxGNodeGetFirstChild", group);
  // Children form a linked list: start here and follow tsxGNodeGetNext until it gives 0. A group
  // without children and a handle without a node both give 0.
  return found != nullptr ? found->firstChild : 0;
}

TsxHandle TSXAPI tsxGNodeGetNext(TsxHandle node) {
  LogCall("tsxGNodeGetNext", node);
  const Node* found = FindNode("tsxGNodeGetNext", node);
  // The same link chains the top-level objects, where tsxSceneAddObject sets it.
  return found != nullptr ? found->next : 0;
}

void TSXAPI tsxGNodeGetAxesPosition(TsxHandle node, Vector3f* position) {
  LogCall("tsxGNodeGetAxesPosition", node);
  const Node* found = FindNode("tsxGNodeGetAxesPosition", node);
  if (found != nullptr && CheckPointer("tsxGNodeGetAxesPosition", position, "position")) {
    *position = found->axes.position;
  }
}

void TSXAPI tsxGNodeGetAxesOrientation(TsxHandle node, Vector3f* orientation3) {
  LogCall("tsxGNodeGetAxesOrientation", node);
  const Node* found = FindNode("tsxGNodeGetAxesOrientation", node);
  if (found != nullptr && CheckPointer("tsxGNodeGetAxesOrientation", orientation3, "orientation")) {
    // The size comes from the node's own field, as the pointer carries no length: the caller's
    // array must have room for the whole orientation.
    std::memcpy(orientation3, found->axes.orientation, sizeof found->axes.orientation);
  }
}

void TSXAPI tsxMNodeSetAxesPosition(TsxHandle node, const Vector3f* position) {
  LogCall("tsxMNodeSetAxesPosition", node);
  Node* found = FindNode("tsxMNodeSetAxesPosition", node);
  if (found != nullptr && CheckPointer("tsxMNodeSetAxesPosition", position, "position")) {
    // Only the stored axes move; the vertices and the transform of a polyhedron stay as they are.
    found->axes.position = *position;
  }
}

void TSXAPI tsxMNodeSetAxesOrientation(TsxHandle node, const Vector3f* orientation3) {
  LogCall("tsxMNodeSetAxesOrientation", node);
  Node* found = FindNode("tsxMNodeSetAxesOrientation", node);
  if (found != nullptr && CheckPointer("tsxMNodeSetAxesOrientation", orientation3, "orientation")) {
    // The values are stored as given, neither normalised nor checked for being at right angles.
    std::memcpy(found->axes.orientation, orientation3, sizeof found->axes.orientation);
  }
}

void TSXAPI tsxSceneAddObject(TsxHandle object, int32_t flags) {
  LogCall("tsxSceneAddObject", object, flags);
  Node* found = FindNode("tsxSceneAddObject", object);
  if (found == nullptr) {
    return;
  }
  // Unexpected flags are recorded, but the object is still added.
  if (flags != 0) {
    RecordFault("tsxSceneAddObject", [&] { return "flags " + std::to_string(flags) + ", expected 0"; });
  }
  // Linking an object twice would damage the list: if it were already the last one, its next would
  // become itself and a walk along the list would never end.
  if (found->inScene) {
    RecordFault("tsxSceneAddObject",
                [&] { return "handle " + std::to_string(object) + " is already in the scene"; });
    return;
  }
  HostState& host = Host();
  found->inScene = true;
  // Handles count from 1, so handle h is nodes[h - 1] and 0 means none. Adding 3 and then 5 to an
  // empty scene sets firstTopLevel to 3, then nodes[2].next to 5, and leaves lastTopLevel at 5.
  if (host.lastTopLevel == 0) {
    host.firstTopLevel = object;
  } else {
    host.nodes[host.lastTopLevel - 1].next = object;
  }
  host.lastTopLevel = object;
  // The notice comes last, when the list and inScene already include the new object.
  NotifySceneChanged();
}

TsxWindow TSXAPI tsxGetMainViewHwnd(void) {
  LogCall("tsxGetMainViewHwnd");
  return Host().mainView;
}

} // extern "C"
