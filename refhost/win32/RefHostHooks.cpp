// The C face of the reference host's hooks in tsxapi.dll. No exception leaves these functions: their
// callers may be built with another runtime.
#include "refhost/win32/RefHostHooks.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "refhost/RefHost.h"
#include "refhost/win32/MainView.h"
#include "scenefile/SceneFile.h"

namespace {

// What tsxGetMainViewHwnd gives; loading a scene sets the host's copy back to 0, so it is kept here.
TsxWindow MainViewValue = nullptr;

RefhostSceneChanged SceneChangedCallback = nullptr;
void* SceneChangedContext = nullptr;

void TellSceneChanged(void*) {
  if (SceneChangedCallback)
    SceneChangedCallback(SceneChangedContext);
}

// Must follow each scene load and reset, and each change of MainViewValue, to bring the host's
// copy into line.
void ApplyMainView() {
  refhost::SetMainView(MainViewValue);
}

// With a null buffer or a size below 1 nothing is written, so a caller may decline the text.
// Otherwise the result ends in a NUL, cut to fit: a buffer of 4 bytes gets "cyl" from "cylinder".
void CopyText(const std::string& text, char* out, int32_t outSize) {
  if (!out || outSize <= 0)
    return;
  const size_t length = std::min(text.size(), size_t(outSize - 1));
  std::memcpy(out, text.data(), length);
  out[length] = '\0';
}

// Runs `work` and turns its outcome into a status: 0 with an empty message, or 1 with the reason.
// Clearing the text on success keeps an earlier call's message from lingering in a reused buffer.
template <class Work> int32_t Reporting(Work work, char* error, int32_t errorSize) {
  try {
    work();
    CopyText("", error, errorSize);
    return 0;
  } catch (const std::bad_alloc&) {
    // Caught ahead of std::exception, its base class, which would otherwise take it and show the
    // runtime's own wording.
    CopyText("there is not enough memory", error, errorSize);
  } catch (const std::exception& failure) {
    CopyText(failure.what(), error, errorSize);
  } catch (...) {
    CopyText("unknown failure", error, errorSize);
  }
  return 1;
}

} // namespace

extern "C" {

int32_t TSXAPI refhostLoadSceneFile(const char* path, char* error, int32_t errorSize) {
  return Reporting(
      [&] {
        // The file is read completely before LoadScene is entered, so one that is refused leaves
        // the present scene and main view alone.
        refhost::LoadScene(scenefile::ReadSceneFile(path));
        ApplyMainView();
      },
      error, errorSize);
}

void TSXAPI refhostReset(void) {
  refhost::Reset();
  ApplyMainView();
}

TsxHandle TSXAPI refhostHandleOf(const char* name) {
  try {
    return refhost::HandleOf(name);
  } catch (...) {
    return 0;
  }
}

void TSXAPI refhostSelect(TsxHandle node) {
  refhost::Select(node);
}

int32_t TSXAPI refhostRenameNode(TsxHandle node, const char* name) {
  try {
    // A null name is refused, while "" is passed on and takes the node's name away.
    return name != nullptr && refhost::RenameNode(node, name) ? 0 : 1;
  } catch (...) {
    return 1; // no memory for the name: the node keeps its own
  }
}

int32_t TSXAPI refhostRemoveNode(TsxHandle node) {
  try {
    return refhost::RemoveNode(node) ? 0 : 1;
  } catch (...) {
    return 1;
  }
}

void TSXAPI refhostFailAllocation(uint32_t nth, int32_t andAllAfter) {
  refhost::FailAllocation(nth, andAllAfter != 0);
}

void TSXAPI refhostFailCylinder(int32_t fail) {
  refhost::FailCylinder(fail != 0);
}

TsxWindow TSXAPI refhostCreateMainView(void) {
  MainViewValue = refhost::win32::CreateMainView();
  ApplyMainView();
  return MainViewValue;
}

void TSXAPI refhostDestroyMainView(void) {
  refhost::win32::DestroyMainView();
  MainViewValue = nullptr;
  ApplyMainView();
}

// Gives the window itself, which can differ from the value tsxGetMainViewHwnd returns once
// refhostSetMainView has put another in its place.
TsxWindow TSXAPI refhostMainViewWindow(void) {
  return refhost::win32::MainViewWindow();
}

void TSXAPI refhostSetMainView(TsxWindow window) {
  MainViewValue = window;
  ApplyMainView();
}

uint32_t TSXAPI refhostOutstandingBlocks(void) {
  return uint32_t(refhost::Allocations().outstandingBlocks);
}

uint32_t TSXAPI refhostFaultCount(void) {
  return uint32_t(refhost::Faults().size());
}

int32_t TSXAPI refhostFaultText(uint32_t index, char* text, int32_t textSize) {
  const auto& faults = refhost::Faults();
  // Valid indices run from 0 to refhostFaultCount() - 1; beyond them `text` is left untouched.
  if (index >= faults.size())
    return 1;
  CopyText(faults[index], text, textSize);
  return 0;
}

uint32_t TSXAPI refhostCallCount(const char* function) {
  const auto& log = refhost::CallLog();
  // Compares the names' characters, not their addresses, so the caller's string may come from
  // another module.
  return uint32_t(std::count_if(log.begin(), log.end(),
                                [&](const refhost::CallRecord& call) { return call.function == function; }));
}

uint32_t TSXAPI refhostSceneObjectCount(void) {
  try {
    return uint32_t(refhost::SceneObjects().size());
  } catch (...) {
    return 0;
  }
}

TsxHandle TSXAPI refhostSceneObject(uint32_t index) {
  try {
    // The list is fetched anew on each call, so an index holds only while the scene's top level
    // stays the same.
    const auto objects = refhost::SceneObjects();
    return index < objects.size() ? objects[index] : 0;
  } catch (...) {
    return 0;
  }
}

int32_t TSXAPI refhostPolyhedronVertices(TsxHandle object, Vector3f* vertices, int32_t capacity) {
  try {
    const refhost::PolyhedronView view = refhost::ViewPolyhedron(object);
    const int32_t count = int32_t(view.vertices.size());
    // The copy stops at the capacity but the full count is returned: 8 vertices with room for 5
    // copies 5 and gives 8. A capacity of 0 or less copies none, which serves to ask for the count
    // first.
    std::copy_n(view.vertices.begin(), std::clamp(capacity, 0, count), vertices);
    return count;
  } catch (...) {
    return 0;
  }
}

int32_t TSXAPI refhostWriteObjFile(TsxHandle object, const char* path, char* error, int32_t errorSize) {
  return Reporting(
      [&] {
        const refhost::PolyhedronView view = refhost::ViewPolyhedron(object);
        // Named as in the scene, so that an exported section opens again as an OBJ section; a node
        // without a name (a skin the command made) gets no `o` line.
        refhost::NodeView node;
        refhost::ViewNode(object, node);
        scenefile::WriteObjFile(path, view.vertices, view.faces, node.name);
      },
      error, errorSize);
}

int32_t TSXAPI refhostLoadObjSectionsFile(const char* path, char* error, int32_t errorSize) {
  return Reporting(
      [&] {
        refhost::LoadScene(scenefile::ReadObjSectionsFile(path));
        ApplyMainView();
      },
      error, errorSize);
}

int32_t TSXAPI refhostSaveSceneFile(const char* path, char* error, int32_t errorSize) {
  return Reporting([&] { scenefile::WriteSceneFile(path, refhost::CurrentScene()); }, error, errorSize);
}

void TSXAPI refhostSetSceneChangedCallback(RefhostSceneChanged callback, void* context) {
  SceneChangedCallback = callback;
  SceneChangedContext = context;
  // Callback and context are both stored before the handler is registered. A null callback takes
  // the handler off instead.
  refhost::SetSceneChangedHandler(callback ? &TellSceneChanged : nullptr, nullptr);
}

int32_t TSXAPI refhostNodeInfo(TsxHandle node, RefhostNodeInfo* info, char* name, int32_t nameSize) {
  try {
    refhost::NodeView view;
    if (!info || !refhost::ViewNode(node, view))
      return 1;
    info->type = view.type;
    info->parent = view.parent;
    info->firstChild = view.firstChild;
    info->next = view.next;
    CopyText(view.name, name, nameSize);
    return 0;
  } catch (...) {
    return 1;
  }
}

TsxHandle TSXAPI refhostSelection(void) {
  return refhost::Selection();
}

int32_t TSXAPI refhostPolyhedronSize(TsxHandle object, int32_t* vertices, int32_t* faces, int32_t* corners) {
  refhost::PolyhedronSize size;
  // A caller takes the array sizes for refhostCopyPolyhedron from here; on failure none of the
  // three is written.
  if (!refhost::SizeOfPolyhedron(object, size) || !vertices || !faces || !corners)
    return 1;
  *vertices = int32_t(size.vertices);
  *faces = int32_t(size.faces);
  *corners = int32_t(size.corners);
  return 0;
}

int32_t TSXAPI refhostCopyPolyhedron(TsxHandle object, Vector3f* vertices, int32_t vertexCapacity,
                                     int32_t* faceSizes, int32_t faceCapacity, int32_t* corners,
                                     int32_t cornerCapacity, Transform3f* transform) {
  refhost::PolyhedronSize size;
  // Unlike refhostPolyhedronVertices, this refuses arrays that are too small instead of filling
  // them in part. Sizes are checked again here because the object may have changed since the
  // caller asked. Negative capacities are raised to 0 before the cast, since size_t(-1) would be
  // the largest value and defeat the check. A null array is accepted when its count is 0.
  if (!refhost::SizeOfPolyhedron(object, size) || !transform ||
      size.vertices > size_t(std::max(vertexCapacity, 0)) || size.faces > size_t(std::max(faceCapacity, 0)) ||
      size.corners > size_t(std::max(cornerCapacity, 0)) || (size.vertices && !vertices) ||
      (size.faces && !faceSizes) || (size.corners && !corners))
    return 1;
  return refhost::CopyPolyhedron(object, vertices, faceSizes, corners, transform) ? 0 : 1;
}

} // extern "C"
