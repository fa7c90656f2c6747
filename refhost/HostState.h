// HostState.h - the reference host's one in-memory state, shared by the files that implement the host
// operations and the test hooks. Not part of the host's interface.
#ifndef VELDAMO_REFHOST_HOSTSTATE_H
#define VELDAMO_REFHOST_HOSTSTATE_H

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "refhost/Polyhedron.h"
#include "refhost/RefHost.h"

namespace refhost {

// One scene node, or an object made by tsxCreateCylinder that has not joined the scene yet. Links are
// handles (0 = none), so trees of any depth need no recursion to build, walk or destroy.
struct Node {
  std::string name;
  int32_t type = 0; // the code tsxSobjGetType gives
  Axes axes;
  TsxHandle parent = 0;
  TsxHandle firstChild = 0;
  TsxHandle next = 0;
  bool inScene = false;
  std::unique_ptr<Polyhedron> polyhedron; // set for polyhedra only
};

struct HostState {
  std::vector<Node> nodes; // node of handle h at h - 1
  size_t loadedNodes = 0;  // the nodes of the loaded scene; those after them were made since
  TsxHandle selection = 0;
  TsxHandle firstTopLevel = 0;
  TsxHandle lastTopLevel = 0;

  std::vector<std::string> faults;
  std::vector<CallRecord> callLog;

  // Allocator: the size of every outstanding block, and the blocks given back since (to tell a double
  // free from a free of a block the host never gave out).
  std::unordered_map<void*, size_t> blocks;
  std::unordered_set<void*> freedBlocks;
  AllocationStats allocationStats;
  uint64_t failAllocationFrom = 0;
  bool failAllAllocationsAfter = false;
  bool failCylinder = false;

  TsxWindow mainView = nullptr;
};

// Inline: every host operation asks for it, some a million times in one Skin command.
inline HostState& Host() {
  static HostState host;
  return host;
}

// Whether calls are logged. Kept apart from HostState, which a new scene replaces, and a plain flag, so
// that with logging off a call costs one test: some operations run a million times in one Skin command.
inline bool CallLogging = true;

// Blocks given back, kept for the next requests of the same size while recycling is on (SetBlockRecycling).
// Kept apart from HostState, which a new scene replaces: they are free memory, not the scene's. Gives
// every block back to the system when the process ends.
class SpareBlocks {
public:
  SpareBlocks() = default;
  SpareBlocks(const SpareBlocks&) = delete;
  SpareBlocks& operator=(const SpareBlocks&) = delete;
  ~SpareBlocks() { Clear(); }

  // A kept block of `size` bytes, or nullptr.
  void* Take(size_t size);
  // Keeps `block` of `size` bytes if the pool has room; false when the caller must free it.
  bool Keep(void* block, size_t size);
  void Clear();

  bool on = false;

private:
  std::unordered_map<size_t, std::vector<void*>> bySize_;
  size_t bytes_ = 0;
};
inline SpareBlocks Spares;

void AppendCall(std::string_view function, TsxHandle handle, int32_t arg1, int32_t arg2);
// Adds a call to the log unless logging is off. `function` must be a string literal: the log keeps the view.
inline void LogCall(std::string_view function, TsxHandle handle = 0, int32_t arg1 = 0, int32_t arg2 = 0) {
  if (CallLogging) {
    AppendCall(function, handle, arg1, arg2);
  }
}

// Records a fault of `function`. Without memory for its text the fault is left out (see AppendCall).
void RecordFault(std::string_view function, std::string_view problem);
// The same with a text that is made first, by `problem()`: a text that finds no memory is left out too.
template <std::invocable Problem> void RecordFault(std::string_view function, Problem problem) {
  try {
    RecordFault(function, std::string_view(problem()));
  } catch (const std::bad_alloc&) {
  }
}

// Tells the scene-changed handler, if there is one.
void NotifySceneChanged();

// The one way from a handle to its node: nullptr, with a fault recorded, for 0 and unknown handles.
Node* FindNode(std::string_view function, TsxHandle handle);
// As FindNode, and also nullptr, with a fault, when the node is no polyhedron.
Polyhedron* FindPolyhedron(std::string_view function, TsxHandle handle);
// Records the fault of a null pointer argument; false.
bool NullPointerFault(std::string_view function, std::string_view argument);
// False, with a fault naming the argument, when `pointer` is null.
inline bool CheckPointer(std::string_view function, const void* pointer, std::string_view argument) {
  return pointer != nullptr || NullPointerFault(function, argument);
}

// Gives every outstanding block back to the system, without faults; used when the host starts afresh.
void ReleaseAllBlocks();

} // namespace refhost

#endif
