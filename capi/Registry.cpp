// Registry.cpp - the live scenes and outcomes, and the handles they were given.
#include "capi/Registry.h"

#include <algorithm>
#include <atomic>
#include <limits>

#include "capi/Boundary.h"

namespace capi {

namespace {

// The table of live handles, and the last handle given out; under its lock.
struct Table {
  // Guards the three members below: shared for a look-up, exclusive for handing out numbers or
  // changing a map.
  SharedMutex lock;
  // One counter serves scenes, outcomes and nodes, so a handle of one kind is not found as
  // another. The first handle is 1, which leaves 0 free to mean none.
  uint32_t lastHandle = 0;
  std::unordered_map<uint32_t, std::shared_ptr<Scene>> scenes;
  std::unordered_map<uint32_t, std::shared_ptr<Outcome>> outcomes;
};

// Made on the first call; the language makes that initialisation happen once even when threads
// race to it.
Table& Handles() {
  static Table table;
  return table;
}

// Atomic, so that a new revision needs no table lock.
std::atomic<uint64_t> LastRevision{0};

std::string Named(const char* argument, uint32_t handle, const char* what) {
  return std::string(argument) + " " + std::to_string(handle) + " is not " + what;
}

// `count` new handles in a row, the first given; the table's lock is held.
uint32_t ReserveHandles(Table& table, uint64_t count) {
  // Summed in 64 bits, since 32 would wrap: with lastHandle at 4294967290, a count of 5 reaches
  // the maximum and passes, while 6 is refused instead of coming out as 0.
  if (uint64_t{table.lastHandle} + count > std::numeric_limits<uint32_t>::max())
    Refuse(VS_ERR_LIMIT, "the library has given out every handle it has");
  const uint32_t first = table.lastHandle + 1;
  table.lastHandle += static_cast<uint32_t>(count);
  return first;
}

std::shared_ptr<Scene> FindScene(uint32_t handle, const char* argument) {
  Table& table = Handles();
  const SharedLock lock(table.lock);
  const auto found = table.scenes.find(handle);
  if (found == table.scenes.end())
    Refuse(VS_ERR_BAD_HANDLE, Named(argument, handle, "a scene in use: it was freed or never made"));
  // The shared_ptr is copied while the lock is still held, so a removal on another thread cannot
  // destroy the scene in between.
  return found->second;
}

} // namespace

int Scene::IndexOf(vs_node handle, bool allowNone, const char* argument) const {
  const uint32_t node = handle.id;
  if (node == 0) {
    if (allowNone)
      return -1;
    Refuse(VS_ERR_BAD_HANDLE, std::string(argument) + " is 0, which is not a node");
  }
  // The binary search relies on nodeHandles being ascending. In {4, 5, 9}, handle 9 gives index 2;
  // handle 7 also lands on 9, differs from it and is refused.
  const auto found = std::lower_bound(nodeHandles.begin(), nodeHandles.end(), node);
  if (found == nodeHandles.end() || *found != node)
    Refuse(VS_ERR_BAD_HANDLE, Named(argument, node, "a node of this scene"));
  return static_cast<int>(found - nodeHandles.begin());
}

void MakeFaceSizes(Outcome& outcome) {
  if (outcome.faceSizesMade)
    return;
  SkinMesh& skin = *outcome.skin;
  // The quads' run first, all alike, then the caps.
  std::fill_n(skin.faceSizes, skin.uniformFaces, skin.uniformCorners);
  // With faceStarts {20, 25, 30}, the first cap gets 25 - 20 = 5 corners.
  for (size_t f = skin.uniformFaces; f < skin.faceCount; ++f)
    skin.faceSizes[f] = static_cast<uint32_t>(skin.FaceStart(f + 1) - skin.FaceStart(f));
  // Set last, so whoever sees the flag under the lock finds the whole array written.
  outcome.faceSizesMade = true;
}

HeldScene::HeldScene(std::shared_ptr<Scene> scene, bool change) : scene_(std::move(scene)), change_(change) {
  if (change_)
    scene_->access.lock();
  else
    scene_->access.lock_shared();
}

// The unlock runs before the member scene_ is destroyed, so the mutex still exists even if this
// was the last share of a removed scene.
HeldScene::~HeldScene() {
  if (change_)
    scene_->access.unlock();
  else
    scene_->access.unlock_shared();
}

uint64_t NewRevision() {
  return ++LastRevision;
}

uint32_t NewHandle() {
  return NewHandles(1);
}

uint32_t NewHandles(size_t count) {
  Table& table = Handles();
  const ExclusiveLock lock(table.lock);
  return ReserveHandles(table, count);
}

// FindScene lets go of the table's lock before HeldScene waits for the scene's, so a busy scene
// does not hold up look-ups of others.
HeldScene ReadScene(vs_scene handle, const char* argument) {
  return HeldScene(FindScene(handle.id, argument), /*change*/ false);
}

HeldScene ChangeScene(vs_scene handle, const char* argument) {
  return HeldScene(FindScene(handle.id, argument), /*change*/ true);
}

std::shared_ptr<Outcome> OutcomeOf(vs_outcome handle, const char* argument) {
  Table& table = Handles();
  const SharedLock lock(table.lock);
  const auto found = table.outcomes.find(handle.id);
  if (found == table.outcomes.end())
    Refuse(VS_ERR_BAD_HANDLE, Named(argument, handle.id, "an outcome in use: it was freed or never made"));
  return found->second;
}

vs_scene AddScene(std::unique_ptr<Scene> scene) {
  // Declared before the lock: if a refusal unwinds from here, the lock goes first and the scene is
  // destroyed outside it.
  std::shared_ptr<Scene> held(std::move(scene));
  Table& table = Handles();
  const ExclusiveLock lock(table.lock);
  table.scenes.reserve(table.scenes.size() + 1); // the only step that can fail comes first
  const uint32_t handle = ReserveHandles(table, 1);
  table.scenes.emplace(handle, std::move(held));
  return vs_scene{handle};
}

vs_outcome AddOutcome(std::unique_ptr<Outcome> outcome) {
  std::shared_ptr<Outcome> held(std::move(outcome));
  Table& table = Handles();
  const ExclusiveLock lock(table.lock);
  table.outcomes.reserve(table.outcomes.size() + 1);
  const uint32_t handle = ReserveHandles(table, 1);
  table.outcomes.emplace(handle, std::move(held));
  return vs_outcome{handle};
}

size_t LiveScenes() {
  Table& table = Handles();
  const SharedLock lock(table.lock);
  return table.scenes.size();
}

size_t LiveOutcomes() {
  Table& table = Handles();
  const SharedLock lock(table.lock);
  return table.outcomes.size();
}

bool RemoveScene(vs_scene handle) {
  std::shared_ptr<Scene> gone; // destroyed after the lock is let go: a large scene takes time to free
  Table& table = Handles();
  const ExclusiveLock lock(table.lock);
  const auto found = table.scenes.find(handle.id);
  if (found == table.scenes.end())
    return false;
  // Only the table's share is given up; a call still holding the scene keeps it alive until that
  // call ends.
  gone = std::move(found->second);
  table.scenes.erase(found);
  return true;
}

bool RemoveOutcome(vs_outcome handle) {
  // Declared before the lock for the same reason as in RemoveScene.
  std::shared_ptr<Outcome> gone;
  Table& table = Handles();
  const ExclusiveLock lock(table.lock);
  const auto found = table.outcomes.find(handle.id);
  if (found == table.outcomes.end())
    return false;
  gone = std::move(found->second);
  table.outcomes.erase(found);
  return true;
}

std::unique_ptr<Scene> SceneFromDescription(scenefile::SceneDescription description) {
  const size_t count = description.nodes.size();
  if (count > VS_MAX_NODES)
    Refuse(VS_ERR_LIMIT,
           "the scene has " + std::to_string(count) + " nodes, more than " + std::to_string(VS_MAX_NODES));
  auto scene = std::make_unique<Scene>();
  scene->nodeHandles.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    // emplace keeps an existing entry, so of several nodes with one name the first is found: names
    // a, b, a map a to 0.
    if (!description.nodes[i].name.empty())
      scene->namedNodes.emplace(description.nodes[i].name, static_cast<int>(i));
  }
  // The handles are reserved in one block, so they are consecutive and ascending, as IndexOf
  // needs: first 8 and count 3 give 8, 9, 10. An empty scene reserves none and skips the lock.
  if (count > 0) {
    Table& table = Handles();
    const ExclusiveLock lock(table.lock);
    const uint32_t first = ReserveHandles(table, count);
    for (size_t i = 0; i < count; ++i)
      scene->nodeHandles.push_back(first + static_cast<uint32_t>(i));
  }
  // Moved only now, because the name loop above still reads the nodes. The scene has no handle of
  // its own until AddScene.
  scene->description = std::move(description);
  return scene;
}

} // namespace capi
