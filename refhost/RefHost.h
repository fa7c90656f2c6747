// RefHost.h - the reference host's own side: building scenes, steering faults, reading what happened.
//
// The host operations themselves are those of TsxApi.h, implemented over one in-memory scene. These
// hooks are for tests and tools; the plug-in never calls them. Everything runs on one thread.
#ifndef VELDAMO_REFHOST_H
#define VELDAMO_REFHOST_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "scenefile/SceneFile.h"
#include "tsxapi/TsxApi.h"

namespace refhost {

// The host loads the scene descriptions of the file formats; their names are the host's too.
using scenefile::Axes;
using scenefile::IdentityTransform;
using scenefile::NodeDescription;
using scenefile::NodeKind;
using scenefile::SceneDescription;

// Replaces the whole host state by a new scene: no faults, no blocks, empty call log, fault injection
// off, main view 0. Handles are given out in node order, starting at 1.
void LoadScene(const SceneDescription& scene);
// Empties the host as LoadScene of an empty scene does.
void Reset();
// Takes every object made since the scene was loaded (cylinders, added to the scene or not) out of the
// host and frees it, as if the user had deleted them; the loaded scene, the blocks, the faults and the
// call log stay as they are.
void DiscardMadeObjects();

TsxHandle HandleOf(std::string_view name); // 0 when there is no such node
std::string NameOf(TsxHandle handle);      // "" for unknown handles and unnamed objects
void Select(TsxHandle node);               // 0 selects nothing

// --- Editing the scene's tree, for an application that shows it (tsxhost) ---
// Names `node` `name` ("" leaves it unnamed). False for an unknown handle or a name another node has:
// a scene file names each node once.
bool RenameNode(TsxHandle node, const std::string& name);
// Takes `node`, with everything under it, out of the scene's tree (the host keeps the objects, outside
// the scene); a selection at or under it becomes none. False for an unknown handle or a node that is not
// in the tree.
bool RemoveNode(TsxHandle node);

// --- Fault injection ---
// Makes allocation number `nth` (counted from 1 since the last LoadScene/ResetCounters) return 0;
// with `andAllAfter` every later one too. 0 switches it off.
void FailAllocation(uint64_t nth, bool andAllAfter = false);
void FailCylinder(bool fail);
void SetMainView(TsxWindow window);

// --- Accounting ---
struct AllocationStats {
  uint64_t allocations = 0; // tsxMalloc calls, failed ones included
  uint64_t failedAllocations = 0;
  size_t outstandingBlocks = 0;
  size_t outstandingBytes = 0;
  size_t peakBytes = 0;
};
AllocationStats Allocations();
void ResetCounters(); // allocation numbering and peak start again; outstanding blocks stay
// With recycling on, a block given back is kept (up to 64 MiB in all) for the next request of the same
// size instead of going back to the system, so that command after command writes into memory touched
// before, as a long-running host's allocator would give it. Every check of the allocator stays: a kept
// block counts as freed (a second free is a fault), and a block given out again is filled as a new one.
// Off by default; switching it off gives the kept blocks back.
void SetBlockRecycling(bool on);

// Loud, named breaches of the host's preconditions: unknown handles, unknown or double frees, wrong
// object kinds.
const std::vector<std::string>& Faults();

struct CallRecord {
  std::string_view function; // e.g. "tsxMalloc"
  TsxHandle handle;          // the handle argument, 0 where there is none
  int32_t arg1;              // tsxMalloc: bytes asked; tsxFree: bytes of the block held, 0 for none;
                             // tsxCreateCylinder: perRing; tsxRotateVecs3f: count
  int32_t arg2;              // tsxCreateCylinder: rings
};
const std::vector<CallRecord>& CallLog();
void SetCallLogging(bool on); // on by default
void ClearCallLog();

// --- Objects ---
std::vector<TsxHandle> SceneObjects();  // top-level nodes in scene order, added objects included
std::vector<TsxHandle> OrphanObjects(); // objects made by tsxCreateCylinder and never added to the scene

struct PolyhedronView {
  std::vector<Vector3f> vertices;
  std::vector<std::vector<int32_t>> faces;
  Axes axes;
  Transform3f transform;
  bool adjacencyComputed, topologyMarked, geometryMarked, materialsInitialized;
};
PolyhedronView ViewPolyhedron(TsxHandle handle); // empty view for anything else

// What an application shows of a node; no call is logged and no fault recorded. False for 0 and
// unknown handles.
struct NodeView {
  std::string name;
  int32_t type = 0;
  TsxHandle parent = 0, firstChild = 0, next = 0;
};
bool ViewNode(TsxHandle handle, NodeView& view);
TsxHandle Selection(); // as tsxGetCurrentSelection, without logging the call

// A polyhedron's geometry without copying it (false for anything else), and a copy into arrays of those
// sizes: `faceSizes` gets each face's corner count, `corners` the corners' vertex indices face after face.
struct PolyhedronSize {
  size_t vertices = 0, faces = 0, corners = 0;
};
bool SizeOfPolyhedron(TsxHandle handle, PolyhedronSize& size);
bool CopyPolyhedron(TsxHandle handle, Vector3f* vertices, int32_t* faceSizes, int32_t* corners,
                    Transform3f* transform);

// A made object's geometry (a cylinder's, once the plug-in has shaped it), moved out of the host without
// a copy: its vertices, and its faces as the vertex indices of every corner, face after face. The object
// stays in the host, without vertices or faces. False, and nothing taken, for anything but a polyhedron
// made since the scene was loaded.
struct TakenMesh {
  std::vector<Vector3f> vertices;
  size_t faceCount = 0;
  size_t cornerCount = 0;
  std::unique_ptr<int32_t[]> corners; // cornerCount entries (at least one allocated)
  // Faces 0 to uniformFaces - 1 have uniformCorners corners each; face uniformFaces + k starts at corner
  // faceStarts[k] (faceCount - uniformFaces + 1 entries, the last being cornerCount).
  size_t uniformFaces = 0;
  uint32_t uniformCorners = 0;
  std::unique_ptr<uint32_t[]> faceStarts;
  Transform3f transform = IdentityTransform();
  Axes axes;

  size_t FaceStart(size_t face) const {
    return face < uniformFaces ? face * uniformCorners : faceStarts[face - uniformFaces];
  }
};
bool TakeMadeMesh(TsxHandle handle, TakenMesh& mesh);

// The scene as it now stands, objects added since it was loaded included (made objects not yet added
// are left out), as a description from which LoadScene would rebuild it. Unnamed nodes stay unnamed;
// the selection is kept when it is a node of the description.
SceneDescription CurrentScene();

// Called after every change of the scene's tree (an object added); nullptr switches it off. Survives
// LoadScene, so that an application's view of the scene stays told.
using SceneChangedHandler = void (*)(void* context);
void SetSceneChangedHandler(SceneChangedHandler handler, void* context);

} // namespace refhost

#endif
